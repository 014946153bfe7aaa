// How the agent asks the C library to manage its heap.
#pragma once

// A fixed threshold above which blocks come straight from the system and go back to it when
// freed. The replies and lists of a poll are such blocks; with glibc's sliding threshold they
// would move into the heap after the first frees and leave it fragmented over a long run.
void Tune_Allocator();

// After large lists have been freed: hands the heap's free pages back to the system, in a pass
// of the event loop of its own a second after the last call. A list's texts are many small
// blocks, spread over the heap between blocks still in use, so the heap never shrinks from its
// top by itself; the pages between stay written, and counted, until they are handed back.
void Return_Freed_Memory_Later();
