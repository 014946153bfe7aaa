#include "U_Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Write_All(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string Folder_Of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write replaces: path itself, or the file at the end of its chain of links when path
// is a symbolic link, so that a link (into a dotfile repository, say) stays a link. False, errno
// set, for a link that leads nowhere (ENOENT) or round in a loop (ELOOP): writing the link's
// own place instead would quietly cut it.
bool Write_Target(const std::string& path, std::string& target) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        // A missing file is created; anything else fails, if at all, where it is written.
        target = path;
        return true;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    target = resolved;
    std::free(resolved);
    return true;
}

} // namespace

bool Write_File_Atomically(const std::string& link_or_file, std::string_view content, mode_t mode) {
    T_Atomic_Write file(link_or_file, mode);
    file.Write(content);
    return file.Commit();
}

T_Atomic_Write::T_Atomic_Write(const std::string& link_or_file, mode_t mode) {
    if (!Write_Target(link_or_file, Target)) {
        Fail();
        return;
    }
    // A name of its own, not the target's name with a suffix: the target's name may already be
    // as long as a file name can be, and a longer temporary name would make every write fail.
    // In the target's folder, so that the rename stays on one file system.
    Temp_Name = Folder_Of(Target) + "/.tmp-XXXXXX";
    Fd = ::mkstemp(Temp_Name.data());
    if (Fd < 0) {
        Temp_Name.clear();
        Fail();
        return;
    }
    if (::fchmod(Fd, mode) != 0)
        Fail();
}

T_Atomic_Write::~T_Atomic_Write() {
    if (Fd >= 0)
        ::close(Fd);
    if (!Temp_Name.empty())
        ::unlink(Temp_Name.c_str());
}

void T_Atomic_Write::Fail() {
    if (Error == 0)
        Error = errno ? errno : EIO;
}

bool T_Atomic_Write::Write(std::string_view piece) {
    if (!Ok())
        return false;
    if (!Write_All(Fd, piece)) {
        Fail();
        return false;
    }
    // Only a hint: the pages go to the disk now instead of all at once in Commit's flush.
    if (!piece.empty())
        ::sync_file_range(Fd, Written, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
    Written += static_cast<off_t>(piece.size());
    return true;
}

bool T_Atomic_Write::Commit() {
    if (Ok() && ::fsync(Fd) != 0)
        Fail();
    if (Fd >= 0) {
        if (::close(Fd) != 0)
            Fail();
        Fd = -1;
    }
    if (Ok() && ::rename(Temp_Name.c_str(), Target.c_str()) != 0)
        Fail();
    if (!Ok()) {
        if (!Temp_Name.empty())
            ::unlink(Temp_Name.c_str());
        Temp_Name.clear();
        errno = Error;
        return false;
    }
    Temp_Name.clear();
    // The rename is durable only once the folder itself reaches the disk.
    int dir = ::open(Folder_Of(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool Read_Whole_File(const std::string& path, std::string& content) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    content = std::move(data);
    return true;
}

bool File_Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool Folder_Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Create_Folders(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    // Parents first; a part that exists already is left as it is.
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos;
         pos = path.find('/', pos + 1))
        if (::mkdir(path.substr(0, pos).c_str(), mode) != 0 && errno != EEXIST)
            return false;
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return false;
    return Folder_Exists(path);
}
