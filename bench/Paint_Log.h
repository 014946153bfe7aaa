// A Qt Widgets program started with Qt's widget painting log on, and the times at which its
// windows' frames reached the screen: what the first-paint and input-latency probes measure.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

using T_Clock = std::chrono::steady_clock;

// Starts argv[0] with its error output on a pipe (its standard output goes to /dev/null) and the
// painting log switched on. Returns the process id, or -1 when it cannot start; log_fd is then
// the pipe's reading end, non-blocking.
pid_t Start_With_Paint_Log(char** argv, int& log_fd);

// Asks the program to end, and kills it after 3 s.
void End_Child(pid_t pid);

// Reads the program's error output on a thread of its own and notes when each flush of a window
// arrived.
class T_Paint_Log {
public:
    explicit T_Paint_Log(int fd);
    ~T_Paint_Log();
    T_Paint_Log(const T_Paint_Log&) = delete;
    T_Paint_Log& operator=(const T_Paint_Log&) = delete;

    // The time of the first flush after since of a window whose log line holds what; false after
    // the time-out, or once the program has ended without one.
    bool Wait_For(const std::string& what, T_Clock::time_point since, double timeout_s,
                  T_Clock::time_point& when);

private:
    int Fd;
    std::atomic<bool> Stop{false};
    bool Closed = false;
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::pair<T_Clock::time_point, std::string>> Flushes;
    std::thread Reader;

    void Read();
};
