// fennatrope-input-latency: how long the agent's window takes to answer a click on its menu.
//
//   fennatrope-input-latency [--user NAME --password PASSWORD] [--clicks N] [--settle MS]
//                            [--timeout SECONDS] -- PROGRAM [ARGUMENT]...
//
// Runs inside a desktop (desktop-session) with xdotool. Starts PROGRAM (the agent) with Qt's
// widget painting log switched on and waits for its main window to be painted. With --user it
// then signs in through the login panel (the name, Tab, the password, Return), so that a sign-in
// is under way, and waits --settle milliseconds (default 1,000). Then, N times (default 7), it
// clicks on the window's File menu and measures the time from the click to the first painted
// frame of the menu; Escape closes the menu again. Prints one line per click and the median and
// least in milliseconds, then ends the program.
//
// The time runs from the start of the xdotool that clicks (a few milliseconds of which are the
// tool's own start), so that a menu shown while the tool is still ending is counted right; the
// tool's own time is printed beside it. Exit status 1 when a menu did not show within the
// time-out (default 30 s).

#include "Paint_Log.h"
#include "Probe_Options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Ms(T_Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Runs a command to its end; false when it could not start or failed.
bool Run(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Output_Of(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    return out;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string user, password;
    int clicks = 7, settle_ms = 1000;
    double timeout_s = 30;
    const int i = Read_Probe_Options(
        argc, argv,
        {{"--user", [&](const std::string& v) { user = v; }},
         {"--password", [&](const std::string& v) { password = v; }},
         {"--clicks", [&](const std::string& v) { clicks = std::max(1, std::atoi(v.c_str())); }},
         {"--settle", [&](const std::string& v) { settle_ms = std::max(0, std::atoi(v.c_str())); }},
         {"--timeout", [&](const std::string& v) { timeout_s = std::atof(v.c_str()); }}},
        "fennatrope-input-latency [--user NAME --password PASSWORD] [--clicks N] [--settle MS] "
        "[--timeout SECONDS] -- PROGRAM [ARGUMENT]...",
        true);

    const auto started = T_Clock::now();
    int log_fd = -1;
    const pid_t pid = Start_With_Paint_Log(argv + i, log_fd);
    if (pid < 0)
        return 2;
    int status = 0;
    {
        T_Paint_Log log(log_fd);
        T_Clock::time_point when;
        std::vector<double> latencies;
        if (!log.Wait_For("TFennatropeAgentMain_Form", started, timeout_s, when)) {
            std::fprintf(stderr, "fennatrope-input-latency: the window was never painted\n");
            status = 1;
        }
        // The window's place on the screen: its client area's top left corner.
        int x = -1, y = -1;
        if (status == 0) {
            const std::string line = Output_Of("desktop-session windows fennatrope-agent | awk "
                                               "'$6 == \"NORMAL\" { print $2, $3; exit }'");
            if (std::sscanf(line.c_str(), "%d %d", &x, &y) != 2) {
                std::fprintf(stderr, "fennatrope-input-latency: no window of the agent\n");
                status = 1;
            }
        }
        if (status == 0 && !user.empty()) {
            Run({"xdotool", "mousemove", std::to_string(x + 200), std::to_string(y + 150)});
            Run({"xdotool", "type", "--delay", "20", user});
            Run({"xdotool", "key", "Tab"});
            Run({"xdotool", "type", "--delay", "20", password});
            Run({"xdotool", "key", "Return"});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
        // "File" is the first entry of the menu bar, at the client area's top left.
        const std::string click_x = std::to_string(x + 15), click_y = std::to_string(y + 10);
        for (int k = 0; status == 0 && k < clicks; ++k) {
            Run({"xdotool", "mousemove", click_x, click_y});
            const auto click = T_Clock::now();
            Run({"xdotool", "click", "1"});
            const auto clicked = T_Clock::now();
            if (!log.Wait_For("QMenu(", click, timeout_s, when)) {
                std::fprintf(stderr, "fennatrope-input-latency: click %d: no menu\n", k + 1);
                status = 1;
                break;
            }
            latencies.push_back(Ms(when - click));
            std::printf("click %d: menu painted after %.1f ms (the click tool took %.1f ms)\n",
                        k + 1, latencies.back(), Ms(clicked - click));
            std::fflush(stdout);
            Run({"xdotool", "key", "Escape"});
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        if (!latencies.empty())
            std::printf("median=%.1f least=%.1f clicks=%zu\n", Median(latencies),
                        *std::min_element(latencies.begin(), latencies.end()), latencies.size());
        End_Child(pid);
    }
    ::close(log_fd);
    return status;
}
