#include "U_Single_Instance.h"

#include "U_Files.h"
#include "U_Ini.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* const Lock_Name = "FennatropeAgent54781023h4e9x756Mutex";
const char* const Socket_Suffix = ".socket";
// The agent's folder in the user's cache folder, where there is no runtime folder.
const char* const Cache_Name = "fennatrope-agent";
const char* const Token_Variable = "XDG_ACTIVATION_TOKEN";
constexpr std::size_t Max_Token_Size = 255;
// "1035 0 0 ", the longest token and the line's end, with room to spare.
constexpr std::size_t Max_Message_Size = 320;

// A folder only this user can enter: one that is ours and closed to others, or nothing.
bool Is_Private_Folder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

std::string Error_Text(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Creates folder when it is missing and closes it to others; why not, when it cannot be made so.
// Only a folder of this user's own, never one behind a link, gets its mode changed.
bool Make_Private_Folder(const std::string& folder, std::string& why) {
    if (!Create_Folders(folder, 0700)) {
        why = Error_Text("cannot create " + folder, errno);
        return false;
    }
    // A link could lead to any folder of the user's, which would then be made private.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        why = folder + " is a symbolic link";
        return false;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = Error_Text("cannot open " + folder, errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    bool made = st.st_uid == ::getuid();
    if (!made)
        why = folder + " belongs to another user";
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        why = Error_Text("cannot close " + folder + " to other users", errno);
        made = false;
    }
    ::close(fd);
    return made;
}

} // namespace

std::string Lock_Folder(std::string& why) {
    why.clear();
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && rt[0] == '/' && Is_Private_Folder(rt)) {
        std::string folder = rt;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    // The stand-in that the XDG rules ask for: a folder of the user's own. Never the temporary
    // folder, which every user shares: another user could make our folder there first and so
    // keep the agent from starting, or hold its lock.
    const std::string cache = Cache_Folder();
    if (cache.empty()) {
        why = "no folder for it: XDG_RUNTIME_DIR is not a private folder, and neither "
              "XDG_CACHE_HOME nor HOME leads to the cache folder";
        return {};
    }
    std::string folder = cache + "/" + Cache_Name;
    return Make_Private_Folder(folder, why) ? folder : std::string{};
}

T_Instance_Lock::T_Instance_Lock() {
    Place_In(Lock_Folder(Why));
}

T_Instance_Lock::T_Instance_Lock(const std::string& folder) {
    Place_In(folder);
}

void T_Instance_Lock::Place_In(const std::string& folder) {
    if (folder.empty()) {
        if (Why.empty())
            Why = "no folder for it";
        return;
    }
    Path = folder + "/" + Lock_Name;
    Socket = Path + Socket_Suffix;
    if (Socket.size() < sizeof sockaddr_un::sun_path)
        return;
    // A long home folder makes a path no local socket can be bound to. The folder's descriptor
    // gives it a short one that every process of this user's can build for itself.
    Folder_Fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Folder_Fd >= 0)
        Socket = "/proc/self/fd/" + std::to_string(Folder_Fd) + "/" + Lock_Name + Socket_Suffix;
}

T_Instance_Lock::~T_Instance_Lock() {
    Release();
    if (Folder_Fd >= 0)
        ::close(Folder_Fd);
}

bool T_Instance_Lock::Acquire() {
    if (Fd >= 0)
        return true;
    if (Path.empty())
        return false;
    Why.clear();
    int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Why = Error_Text("cannot open " + Path, errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Held by another copy: the usual second start, which ends quietly.
        if (errno != EWOULDBLOCK)
            Why = Error_Text("cannot lock " + Path, errno);
        ::close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

void T_Instance_Lock::Release() {
    if (Fd >= 0) {
        ::flock(Fd, LOCK_UN);
        ::close(Fd);
        Fd = -1;
    }
}

bool Is_Activation_Token(const std::string& text) {
    return !text.empty() && text.size() <= Max_Token_Size &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string Take_Activation_Token() {
    const char* value = std::getenv(Token_Variable);
    std::string token = value ? value : "";
    ::unsetenv(Token_Variable);
    return Is_Activation_Token(token) ? token : std::string{};
}

void Run_With_Activation_Token(const QString& token, const std::function<void()>& activate) {
    if (token.isEmpty())
        qunsetenv(Token_Variable);
    else
        qputenv(Token_Variable, token.toUtf8());
    activate();
    qunsetenv(Token_Variable);
}

bool Send_Activation(const std::string& socket_path, const std::string& token) {
    sockaddr_un addr{};
    if (socket_path.empty() || socket_path.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // Receivers that know of no token read the first word only.
        std::string message = std::to_string(Activation_Message) + " 0 0";
        if (Is_Activation_Token(token))
            message += " " + token;
        message += "\n";
        sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(message.size());
    }
    ::close(fd);
    return sent;
}

T_Activation_Listener::T_Activation_Listener(QObject* parent) : QObject(parent) {}

T_Activation_Listener::~T_Activation_Listener() {
    delete Notifier;
    if (Fd >= 0) {
        ::close(Fd);
        ::unlink(Path.c_str());
    }
}

bool T_Activation_Listener::Listen(const std::string& socket_path) {
    sockaddr_un addr{};
    if (Fd >= 0 || socket_path.empty() || socket_path.size() >= sizeof addr.sun_path)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    ::unlink(socket_path.c_str());
    // The folder is the user's own; the socket's mode closes it to others all the same.
    mode_t old_mask = ::umask(077);
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old_mask);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    Fd = fd;
    Path = socket_path;
    Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read);
    connect(Notifier, &QSocketNotifier::activated, this, &T_Activation_Listener::Accept);
    return true;
}

void T_Activation_Listener::Accept() {
    int client;
    while ((client = ::accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
        // The second copy writes its one short line and ends; a peer that sends nothing is
        // given a moment, never the event loop.
        char buf[Max_Message_Size];
        std::size_t got = 0;
        pollfd p{client, POLLIN, 0};
        while (got<sizeof buf&& ::poll(&p, 1, 200)> 0) {
            ssize_t n = ::read(client, buf + got, sizeof buf - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
            if (std::memchr(buf, '\n', got))
                break;
        }
        ::close(client);
        // "1035 0 0", then the second copy's activation token if it has one. The parameters
        // carry nothing. Anything else is ignored, and so is a token that is not one.
        std::string text(buf, got);
        text.resize(std::min(text.find('\n'), text.size()));
        std::istringstream line(text);
        std::string word, first, second, token;
        line >> word >> first >> second >> token;
        if (word == std::to_string(Activation_Message))
            emit Activated(Is_Activation_Token(token) ? QString::fromStdString(token) : QString());
    }
}
