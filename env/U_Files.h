// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Replaces the file at path by content: a temporary file in the same folder is written, flushed
// to disk and renamed over the old one, so a reader (or a crash) sees the old or the new content,
// never a mix. The new file gets exactly the given mode, whatever the process umask. When path
// is a symbolic link, the file at the end of its links is replaced the same way (in its own
// folder) and the link stays; a link that leads nowhere or loops fails with ENOENT or ELOOP and
// nothing is written. Returns false (errno set, the old file untouched) when any step fails.
bool Write_File_Atomically(const std::string& path, std::string_view content, mode_t mode = 0600);

// Reads the whole file; false when it cannot be opened or read.
bool Read_Whole_File(const std::string& path, std::string& content);

bool File_Exists(const std::string& path);
bool Folder_Exists(const std::string& path);

// Creates the folder and its missing parents, each with the given mode; true when it exists after.
bool Create_Folders(const std::string& path, mode_t mode = 0700);
