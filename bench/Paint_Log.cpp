/*
 * Runs a program with its standard error on a pipe and turns the flush lines Qt writes there into
 * timed entries a caller can wait for. Start_With_Paint_Log hands over the pipe's reading end,
 * T_Paint_Log drains it on its own thread, and Wait_For searches what that thread stored, with
 * Lock guarding Flushes and Closed. The log never closes the descriptor, so the caller does, after
 * destroying the log.
 */
#include "Paint_Log.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t Start_With_Paint_Log(char** argv, int& log_fd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return -1;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, STDOUT_FILENO);
        ::setenv("QT_LOGGING_RULES", "qt.widgets.painting=true", 1);
        ::execvp(argv[0], argv);
        // Goes into the pipe, so the parent still gets a valid pid when the exec fails.
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(errno));
        std::_Exit(127);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    log_fd = fds[0];
    return pid;
}

void End_Child(pid_t pid) {
    ::kill(pid, SIGTERM);
    // 300 waits of 10 ms make the 3 s.
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Reader is the last data member, so the lock and the list exist before its thread starts.
T_Paint_Log::T_Paint_Log(int fd) : Fd(fd), Reader([this] { Read(); }) {}

T_Paint_Log::~T_Paint_Log() {
    Stop = true;
    Reader.join();
}

bool T_Paint_Log::Wait_For(const std::string& what, T_Clock::time_point since, double timeout_s,
                           T_Clock::time_point& when) {
    std::unique_lock<std::mutex> guard(Lock);
    const auto deadline = T_Clock::now() + std::chrono::duration<double>(timeout_s);
    for (;;) {
        for (const auto& [at, line] : Flushes)
            if (at >= since && line.find(what) != std::string::npos) {
                when = at;
                return true;
            }
        // Closed is tested only after the scan, so flushes stored just before the end are still
        // found.
        if (Closed || Changed.wait_until(guard, deadline) == std::cv_status::timeout)
            return false;
    }
}

void T_Paint_Log::Read() {
    std::string pending;
    char buf[65536];
    while (!Stop) {
        ssize_t n = ::read(Fd, buf, sizeof buf);
        if (n < 0 && errno == EAGAIN) {
            // Polling, not a blocking read: the destructor must be able to end this thread
            // while the program still runs.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        if (n <= 0)
            break;
        // Lines completed by the same read share this time; an unfinished line stays in pending
        // and gets the time of the read that completes it.
        const auto now = T_Clock::now();
        pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            if (line.find("qt.widgets.painting: Flushing QRegion") == std::string::npos)
                continue;
            std::lock_guard<std::mutex> guard(Lock);
            Flushes.emplace_back(now, std::move(line));
            Changed.notify_all();
        }
    }
    std::lock_guard<std::mutex> guard(Lock);
    Closed = true;
    Changed.notify_all();
}
