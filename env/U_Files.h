// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Replaces the file at path by content: a temporary file in the same folder is written, flushed
// to disk and renamed over the old one, so a reader (or a crash) sees the old or the new content,
// never a mix. The new file gets exactly the given mode, whatever the process umask. When path
// is a symbolic link, the file at the end of its links is replaced the same way (in its own
// folder) and the link stays; a link that leads nowhere or loops fails with ENOENT or ELOOP and
// nothing is written. Returns false (errno set, the old file untouched) when any step fails.
bool Write_File_Atomically(const std::string& path, std::string_view content, mode_t mode = 0600);

// The same replacement written a piece at a time, so that a caller on the event loop's thread can
// let the loop run between the pieces of a large file. Each piece starts on its way to the disk
// as soon as it is written, which leaves Commit little to wait for. Until Commit the old file
// stays as it was; a replacement that fails, or goes without Commit, leaves nothing behind.
class T_Atomic_Write {
public:
    // Finds the file to replace (through links, as above) and creates the temporary file.
    T_Atomic_Write(const std::string& path, mode_t mode = 0600);
    ~T_Atomic_Write();
    T_Atomic_Write(const T_Atomic_Write&) = delete;
    T_Atomic_Write& operator=(const T_Atomic_Write&) = delete;

    // False once a step has failed; the later steps then do nothing and Commit fails with the
    // errno of the step that failed.
    bool Ok() const { return Error == 0; }
    bool Write(std::string_view piece);
    // For a caller that waits for the disk on an event loop: starts the flush on a thread of its
    // own and returns a descriptor that becomes readable once the flush has ended; -1 when no
    // thread can be had (Commit then flushes itself). The descriptor belongs to this object.
    int Start_Flush();
    // Flushes the file (or waits for the flush started above), renames it over the old one and
    // flushes the folder; false with errno set (the old file untouched) when a step failed.
    bool Commit();
    // After Commit: frees up to bytes more of the file it replaced, which a large old file keeps
    // under a name of its own until then (the rename would free it all at once, tens of
    // milliseconds for megabytes). True once nothing of it is left. Destroying this object frees
    // what is left in one go.
    bool Release_Replaced(std::size_t bytes);

private:
    struct T_Flush;
    std::string Target;
    std::string Temp_Name;
    int Fd = -1;
    int Error = 0;
    off_t Written = 0;
    std::unique_ptr<T_Flush> Flush;
    // The replaced file's second name while it is freed piece by piece, and what is left of it.
    std::string Replaced_Name;
    off_t Replaced_Size = 0;

    void Fail();
    bool Finish_Flush();
    void Set_Aside_Replaced();
};

// The start of every temporary file's name: a file that carries it and outlives its writer is
// what a replacement killed before its end left behind.
inline constexpr std::string_view Temp_File_Prefix = ".fennatrope-agent.tmp-";

// Removes what killed replacements left behind: the files with Temp_File_Prefix in data_folder,
// in the folders that the links in it lead to, and in the folders where a replacement of each of
// files writes. Only regular files of this user's, never a link or a file behind one. A write in
// progress elsewhere would lose its file, so only the copy that holds the single-instance lock
// may call it. Returns how many files it removed.
std::size_t Remove_Leftover_Temp_Files(std::string data_folder,
                                       const std::vector<std::string>& files);

// Reads the whole file; false when it cannot be opened or read.
bool Read_Whole_File(const std::string& path, std::string& content);

bool File_Exists(const std::string& path);
bool Folder_Exists(const std::string& path);

// Creates the folder and its missing parents, each with the given mode; true when it exists after.
bool Create_Folders(const std::string& path, mode_t mode = 0700);

// The path without the slashes at its end; "/" stays.
std::string Without_Trailing_Slashes(std::string path);
