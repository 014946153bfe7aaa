// fennatrope-first-paint: how long a Qt Widgets program takes from its start to the first frame
// of its window on the screen.
//
//   fennatrope-first-paint [--match TEXT] [--timeout SECONDS] -- PROGRAM [ARGUMENT]...
//
// Starts PROGRAM with Qt's widget painting log switched on and watches its error output for the
// first flush of a window whose log line holds TEXT (a class or object name); prints the time
// from just before the start to that line in milliseconds, then ends the program. Exit status 1
// when no such flush comes within the time-out (default 30 s).

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: fennatrope-first-paint [--match TEXT] [--timeout SECONDS] -- "
                         "PROGRAM [ARGUMENT]...\n");
    std::exit(2);
}

void End_Child(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    std::string match;
    double timeout_s = 30;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--match" && i + 1 < argc)
            match = argv[++i];
        else if (a == "--timeout" && i + 1 < argc)
            timeout_s = std::atof(argv[++i]);
        else if (a == "--") {
            ++i;
            break;
        } else
            Usage();
    }
    if (i >= argc)
        Usage();

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        ::setenv("QT_LOGGING_RULES", "qt.widgets.painting=true", 1);
        ::execvp(argv[i], argv + i);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[i], std::strerror(errno));
        std::_Exit(127);
    }
    ::close(fds[1]);

    std::string pending;
    char buf[4096];
    const auto deadline = start + std::chrono::duration<double>(timeout_s);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        ::poll(&p, 1, 100);
        if (!(p.revents & (POLLIN | POLLHUP)))
            continue;
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break; // the program ended without painting
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.find("qt.widgets.painting") != std::string::npos &&
                line.find("Flushing") != std::string::npos &&
                line.find(match) != std::string::npos) {
                const auto painted = std::chrono::steady_clock::now();
                End_Child(pid);
                std::printf("%.1f\n",
                            std::chrono::duration<double, std::milli>(painted - start).count());
                return 0;
            }
        }
    }
    End_Child(pid);
    std::fprintf(stderr, "fennatrope-first-paint: no painted window of %s\n", argv[i]);
    return 1;
}
