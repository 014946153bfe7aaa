// Shared by the reliability tests: what the running process holds (resident memory and open
// file descriptors, read from /proc), and refresh results printed by name.
#pragma once

#include "U_Refresh_Result.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <iterator>
#include <ostream>
#include <unistd.h>

// AddressSanitizer keeps freed memory in quarantine and its own caches, so resident memory says
// little about the program's own use there.
#if defined(__SANITIZE_ADDRESS__)
#define FENNATROPE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENNATROPE_ASAN 1
#endif
#endif
#ifndef FENNATROPE_ASAN
#define FENNATROPE_ASAN 0
#endif

// Resident memory now, in bytes; 0 when it cannot be read.
inline std::size_t Resident_Bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long size = 0, resident = 0;
    int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// The highest resident memory since the process started or since Reset_Peak_Resident.
inline std::size_t Peak_Resident_Bytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    std::size_t kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %zu kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib * 1024;
}

// Starts the peak over from the current value; false when the system does not allow it.
inline bool Reset_Peak_Resident() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

inline int Open_Descriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int n = 0;
    while (dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            ++n;
    ::closedir(dir);
    return n - 1; // the listing's own descriptor
}

inline void PrintTo(T_Refresh_Result r, std::ostream* os) {
    static const char* const names[] = {"rr_Failed",      "rr_API_Version_Mismatch",
                                        "rr_No_Login",    "rr_Login_Rejected",
                                        "rr_New_Data",    "rr_No_Change",
                                        "rr_Offline_Copy"};
    if (r < std::size(names))
        *os << names[r];
    else
        *os << static_cast<int>(r);
}
