#include "U_Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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
    T_Atomic_Write file(link_or_file, mode);
    file.Write(content);
    return file.Commit();
}

// A flush on a thread of its own, which reports its end on an event descriptor. The thread
// works on copies of the descriptors: a writer that goes before the flush has ended neither
// waits for it nor closes the file under it.
struct T_Atomic_Write::T_Flush {
    int Event = -1;
    std::thread Worker;
    // The flush's errno, 0 when it succeeded; read only once the thread has been joined.
    std::shared_ptr<int> Error = std::make_shared<int>(0);

    ~T_Flush() {
        if (Worker.joinable())
            Worker.detach();
        if (Event >= 0)
            ::close(Event);
    }

    // False when no thread can be had; nothing has been started then.
    bool Start(int fd) {
        Event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (Event < 0)
            return false;
        const int file = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        const int done = ::fcntl(Event, F_DUPFD_CLOEXEC, 0);
        if (file >= 0 && done >= 0) {
            try {
                Worker = std::thread([file, done, error = Error] {
                    int result;
                    while ((result = ::fsync(file)) != 0 && errno == EINTR) {
                    }
                    *error = result == 0 ? 0 : errno;
                    ::close(file);
                    const std::uint64_t one = 1;
                    [[maybe_unused]] const ssize_t signalled = ::write(done, &one, sizeof one);
                    ::close(done);
                });
                return true;
            } catch (const std::system_error&) {
            }
        }
        for (int copy : {file, done})
            if (copy >= 0)
                ::close(copy);
        return false;
    }

    // Waits for the flush to end; its outcome as an errno value, 0 when it succeeded.
    int Wait() {
        Worker.join();
        return *Error;
    }
};

T_Atomic_Write::T_Atomic_Write(const std::string& link_or_file, mode_t mode) {
    if (!Write_Target(link_or_file, Target)) {
        Fail();
        return;
    }
    // A name of its own, not the target's name with a suffix: the target's name may already be
    // as long as a file name can be, and a longer temporary name would make every write fail.
    // In the target's folder, so that the rename stays on one file system.
    Temp_Name = Folder_Of(Target) + "/" + std::string(Temp_File_Prefix) + "XXXXXX";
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
    Flush.reset();
    if (!Replaced_Name.empty())
        ::unlink(Replaced_Name.c_str());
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

int T_Atomic_Write::Start_Flush() {
    if (!Ok() || Flush)
        return -1;
    auto flush = std::make_unique<T_Flush>();
    if (!flush->Start(Fd))
        return -1;
    Flush = std::move(flush);
    return Flush->Event;
}

// Below this a replaced file is freed by the rename itself, in well under a millisecond.
constexpr off_t Set_Aside_Size = 1 << 20;

void T_Atomic_Write::Set_Aside_Replaced() {
    struct stat st {};
    if (::stat(Target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < Set_Aside_Size)
        return;
    // Beside the temporary file, whose random name it shares; when the name cannot be made (a
    // file system without hard links, say), the rename frees the old file as it always did.
    std::string name = Temp_Name + "-old";
    if (::link(Target.c_str(), name.c_str()) != 0)
        return;
    Replaced_Name = std::move(name);
    Replaced_Size = st.st_size;
}

bool T_Atomic_Write::Release_Replaced(std::size_t bytes) {
    if (Replaced_Name.empty())
        return true;
    const off_t step = static_cast<off_t>(bytes);
    Replaced_Size = Replaced_Size > step ? Replaced_Size - step : 0;
    if (Replaced_Size > 0 && ::truncate(Replaced_Name.c_str(), Replaced_Size) == 0)
        return false;
    ::unlink(Replaced_Name.c_str());
    Replaced_Name.clear();
    return true;
}

bool T_Atomic_Write::Finish_Flush() {
    if (!Flush)
        return ::fsync(Fd) == 0;
    const int error = Flush->Wait();
    Flush.reset();
    errno = error;
    return error == 0;
}

bool T_Atomic_Write::Commit() {
    if (Ok() && !Finish_Flush())
        Fail();
    if (Fd >= 0) {
        if (::close(Fd) != 0)
            Fail();
        Fd = -1;
    }
    if (Ok())
        Set_Aside_Replaced();
    if (Ok() && ::rename(Temp_Name.c_str(), Target.c_str()) != 0)
        Fail();
    if (!Ok()) {
        if (!Replaced_Name.empty())
            ::unlink(Replaced_Name.c_str());
        Replaced_Name.clear();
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

namespace {

// The leftovers in one folder; entries are looked at, never followed.
std::size_t Remove_Leftovers_In(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    const int fd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        struct stat st {};
        if (name.starts_with(Temp_File_Prefix) &&
            ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::getuid())
            names.emplace_back(name);
    }
    std::size_t removed = 0;
    for (const std::string& name : names)
        removed += ::unlinkat(fd, name.c_str(), 0) == 0;
    ::closedir(dir);
    return removed;
}

} // namespace

std::size_t Remove_Leftover_Temp_Files(std::string data_folder,
                                       const std::vector<std::string>& files) {
    data_folder = Without_Trailing_Slashes(std::move(data_folder));
    std::vector<std::string> linked = files;
    // A link in the data folder is one of the agent's files kept elsewhere (in a dotfile
    // repository, say): its replacements write their temporary files beside the file it leads to.
    // One named like a leftover is none of them.
    if (DIR* dir = ::opendir(data_folder.c_str())) {
        const int fd = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st {};
            if (!std::string_view(entry->d_name).starts_with(Temp_File_Prefix) &&
                ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                linked.push_back(data_folder + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    std::vector<std::string> folders{data_folder};
    for (const std::string& file : linked) {
        std::string target;
        if (!file.empty() && Write_Target(file, target))
            folders.push_back(Folder_Of(target));
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    std::size_t removed = 0;
    for (const std::string& folder : folders)
        removed += Remove_Leftovers_In(folder);
    return removed;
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
