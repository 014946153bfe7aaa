#include "U_Single_Instance.h"

#include "U_Files.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* const Lock_Name = "FennatropeAgent54781023h4e9x756Mutex";

// A folder only this user can enter: one that is ours and closed to others, or nothing.
bool Is_Private_Folder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string Runtime_Folder() {
    const char* rt = std::getenv("XDG_RUNTIME_DIR");
    if (rt && rt[0] == '/' && Is_Private_Folder(rt)) {
        std::string folder = rt;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    }
    // The temporary folder is shared by every user: a folder of this user's own keeps another
    // user from holding or faking our lock.
    std::string folder = QDir::tempPath().toStdString() + "/fennatrope-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    return Is_Private_Folder(folder) ? folder : std::string{};
}

T_Instance_Lock::T_Instance_Lock(std::string folder)
    : Path(folder.empty() ? std::string{} : folder + "/" + Lock_Name) {}

T_Instance_Lock::~T_Instance_Lock() { Release(); }

bool T_Instance_Lock::Acquire() {
    if (Path.empty() || Fd >= 0)
        return Fd >= 0;
    int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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

bool Send_Activation(const std::string& socket_path) {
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
        std::string message = std::to_string(Activation_Message) + " 0 0\n";
        sent = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(message.size());
    }
    ::close(fd);
    return sent;
}

T_Activation_Listener::T_Activation_Listener(QObject* parent)
    : QObject(parent), Server(new QLocalServer(this)) {
    connect(Server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = Server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // "1035 0 0": the parameters carry nothing. Anything else is ignored.
                while (s->canReadLine()) {
                    QByteArray line = s->readLine(64).trimmed();
                    if (line.split(' ').value(0) == QByteArray::number(Activation_Message))
                        emit Activated();
                }
                if (s->bytesAvailable() > 64)
                    s->abort();
            });
        }
    });
}

bool T_Activation_Listener::Listen(const std::string& socket_path) {
    QLocalServer::removeServer(QString::fromStdString(socket_path));
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    return Server->listen(QString::fromStdString(socket_path));
}
