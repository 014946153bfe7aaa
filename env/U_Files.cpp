#include "U_Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    std::string path;
    if (!Write_Target(link_or_file, path))
        return false;
    // A name of its own, not the target's name with a suffix: the target's name may already be
    // as long as a file name can be, and a longer temporary name would make every write fail.
    // In the target's folder, so that the rename stays on one file system.
    std::string tmpl = Folder_Of(path) + "/.tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, mode) == 0 && Write_All(fd, content) && ::fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        errno = saved;
        return false;
    }
    // The rename is durable only once the folder itself reaches the disk.
    int dir = ::open(Folder_Of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
