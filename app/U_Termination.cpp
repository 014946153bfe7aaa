#include "U_Termination.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the loop reads the signal's number from the other
// end.
int Pipe[2] = {-1, -1};
const int Watched[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void On_Signal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] ssize_t n = ::write(Pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

T_Termination_Watch::T_Termination_Watch(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, Pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(Pipe[0], &byte, 1) == 1)
            emit Requested(byte);
    });
    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : Watched)
        ::sigaction(number, &action, nullptr);
}

T_Termination_Watch::~T_Termination_Watch() {
    for (int number : Watched)
        std::signal(number, SIG_DFL);
    for (int& fd : Pipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}
