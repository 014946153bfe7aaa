#include "U_Termination.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

constexpr int Watched_Signals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t Watched_Count = std::size(Watched_Signals);

// The handler may only do what is safe in a signal handler: write the signal's number into a
// pipe that the event loop reads.
int Pipe_Read = -1;
int Pipe_Write = -1;
// What each signal did before; a signal the program was started with ignored (nohup, a
// background job of a shell) stays ignored, as the one who started it asked.
struct sigaction Previous[Watched_Count];
bool Taken[Watched_Count];

extern "C" void On_Signal(int signal_number) {
    const int saved_errno = errno;
    const unsigned char byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(Pipe_Write, &byte, 1);
    errno = saved_errno;
}

void Give_Back() {
    for (std::size_t i = 0; i < Watched_Count; ++i) {
        if (Taken[i])
            ::sigaction(Watched_Signals[i], &Previous[i], nullptr);
        Taken[i] = false;
    }
    ::close(Pipe_Read);
    ::close(Pipe_Write);
    Pipe_Read = Pipe_Write = -1;
}

bool Take_Signals() {
    if (Pipe_Write >= 0)
        return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    Pipe_Read = fds[0];
    Pipe_Write = fds[1];
    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the second signal of a kind finds the default action again.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < Watched_Count; ++i) {
        if (::sigaction(Watched_Signals[i], nullptr, &Previous[i]) != 0) {
            Give_Back();
            return false;
        }
        if (Previous[i].sa_handler == SIG_IGN)
            continue;
        if (::sigaction(Watched_Signals[i], &action, nullptr) != 0) {
            Give_Back();
            return false;
        }
        Taken[i] = true;
    }
    return true;
}

} // namespace

T_Termination_Watch::T_Termination_Watch(QObject* parent) : QObject(parent) {
    if (!Take_Signals())
        return;
    Notifier = new QSocketNotifier(Pipe_Read, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, &T_Termination_Watch::Read_Signals);
}

T_Termination_Watch::~T_Termination_Watch() {
    if (!Notifier)
        return;
    delete Notifier;
    Give_Back();
}

void T_Termination_Watch::Read_Signals() {
    unsigned char byte;
    while (::read(Pipe_Read, &byte, 1) == 1)
        emit Requested(byte);
}
