// fennatrope-cpu-time: the CPU time a running process has used so far, in nanoseconds.
//
//   fennatrope-cpu-time PID
//
// All its threads count, also those that have already ended: a pool thread that retires during
// a measurement takes its time with it from /proc/PID/task, not from this clock.

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fennatrope-cpu-time PID\n");
        return 2;
    }
    clockid_t clock;
    timespec now{};
    if (::clock_getcpuclockid(static_cast<pid_t>(std::atol(argv[1])), &clock) != 0 ||
        ::clock_gettime(clock, &now) != 0) {
        std::fprintf(stderr, "fennatrope-cpu-time: no process %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return 0;
}
