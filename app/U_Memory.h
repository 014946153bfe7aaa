// How the agent asks the C library to manage its heap.
#pragma once

// A fixed threshold above which blocks come straight from the system and go back to it when
// freed. The replies and lists of a poll are such blocks; with glibc's sliding threshold they
// would move into the heap after the first frees and leave it fragmented over a long run.
void Tune_Allocator();
