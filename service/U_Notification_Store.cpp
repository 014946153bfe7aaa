#include "U_Notification_Store.h"

#include "U_Files.h"
#include "U_Ini.h"
#include "U_Tr.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr std::string_view File_Suffix = "_notifications.txt";
constexpr std::string_view Line_End = "\r\n";

// The write goes in steps of this many bytes, each well under a millisecond; between two steps
// the slice may give the event loop its turn.
constexpr std::size_t Bytes_Per_Step = 256 * 1024;
// Freeing a file costs about 3 ms a call whatever the size, then little per byte.
constexpr std::size_t Release_Per_Step = 4 * 1024 * 1024;

bool Is_Regular_File(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string Notifications_File_Path(const std::string& login) {
    return User_File_Name(login, File_Suffix);
}

T_Task<T_Failure_Reason> Write_Notifications_File(std::string path, std::string_view body,
                                                  T_Slicer& slicer, T_Event_Loop* loop) {
    T_Atomic_Write file(path, 0600);
    // The reply as it came, then the line end: never a copy of a reply that may be megabytes.
    while (!body.empty() && file.Ok()) {
        const std::size_t n = std::min(body.size(), Bytes_Per_Step);
        file.Write(body.substr(0, n));
        body.remove_prefix(n);
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
    file.Write(Line_End);
    // The flush of a large file keeps the disk busy for tens of milliseconds, and freeing the
    // file it replaces takes as long: the loop runs meanwhile.
    T_Wait_Readable flushed(loop, loop ? file.Start_Flush() : -1);
    co_await flushed;
    if (!file.Commit())
        co_return T_Failure_Reason{T_Failure_Kind::Unwritable, 0,
                                   Fill_Args(Translate("Ini", "Unable to write to %1"), {path})};
    while (!file.Release_Replaced(Release_Per_Step)) {
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
    co_return T_Failure_Reason{};
}

std::optional<std::string> Read_Notifications_File(const std::string& path) {
    std::string text;
    if (!Is_Regular_File(path) || !Read_Whole_File(path, text))
        return std::nullopt;
    if (text.ends_with(Line_End))
        text.resize(text.size() - Line_End.size());
    return text;
}
