// fennatrope-first-paint: how long a Qt Widgets program takes from its start to the first frame
// of its window on the screen.
//
//   fennatrope-first-paint [--match TEXT] [--timeout SECONDS] -- PROGRAM [ARGUMENT]...
//
// Starts PROGRAM with Qt's widget painting log switched on and watches its error output for the
// first flush of a window whose log line holds TEXT (a class or object name); prints the time
// from just before the start to that line in milliseconds, then ends the program. Exit status 1
// when no such flush comes within the time-out (default 30 s).

#include "Paint_Log.h"
#include "Probe_Options.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string match;
    double timeout_s = 30;
    const int i = Read_Probe_Options(
        argc, argv,
        {{"--match", [&](const std::string& v) { match = v; }},
         {"--timeout", [&](const std::string& v) { timeout_s = std::atof(v.c_str()); }}},
        "fennatrope-first-paint [--match TEXT] [--timeout SECONDS] -- PROGRAM [ARGUMENT]...", true);

    const auto start = T_Clock::now();
    int log_fd = -1;
    const pid_t pid = Start_With_Paint_Log(argv + i, log_fd);
    if (pid < 0)
        return 2;
    bool painted = false;
    T_Clock::time_point when;
    {
        T_Paint_Log log(log_fd);
        painted = log.Wait_For(match, start, timeout_s, when);
        End_Child(pid);
    }
    ::close(log_fd);
    if (!painted) {
        std::fprintf(stderr, "fennatrope-first-paint: no painted window of %s\n", argv[i]);
        return 1;
    }
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(when - start).count());
    return 0;
}
