// fennatrope-bench: the agent's costs beside their floors, measured in the same run.
//
// Every benchmark comes in a pair, NAME/agent and NAME/floor; after the usual table the program
// prints each pair's ratio beside its goal. A pair is judged by the least CPU time of one pass
// (T_Least_Pass): the CPU time of the whole process, so that the loopback site's work counts on
// both sides, and the least pass, so that other load on the machine decides nothing. The clock
// ratio (the least of the repetitions' average clock times) is printed beside it: a cost that
// only waits (a delay, a lost wake-up) would show there. Unless the command line says otherwise
// it runs five repetitions in random order. The widgets are painted offscreen.
//
// The allocator handles small blocks as the agent has it do (Tune_Allocator), and the process
// keeps the memory it frees (see Keep_Freed_Memory): in a tight loop the allocator would
// otherwise hand the same pages back to the kernel and fault them in again on every iteration,
// and on a virtual machine those faults can cost more than the work measured.
// --malloc_defaults leaves the allocator as it is. --figures=FILE also writes every pair as a
// line of tab-separated fields: name, agent and floor CPU ns, ratio, agent and floor clock ns,
// clock ratio, goal ("-" for none; ">=" before a throughput goal), met ("yes", "no" or "-").
//
// Exit status 1 when a benchmark failed (its pair then reads FAILED); a goal missed is only shown.

#include "Bench_Support.h"

#include "U_Memory.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct T_Goal {
    const char* Prefix;
    double Limit;
    // The goal bounds agent throughput from below (floor time / agent time >= Limit) instead of
    // agent time from above (agent time / floor time <= Limit).
    bool Throughput;
};

// The feed's parse has no goal of its own: the whole changed tick is the figure users feel, and
// its floor includes pugixml's bare load.
const T_Goal Goals[] = {
    {"poll_unchanged_50", 1.5, false},   {"tick_unchanged_50", 1.6, false},
    {"changed_tick", 1.5, false},        {"fnv1a_hash", 0.9, true},
    {"notifications_parse", 1.5, false}, {"list_rebuild_10000", 0.5, false},
};

const T_Goal* Goal_Of(const std::string& key) {
    for (const T_Goal& g : Goals)
        if (key.rfind(g.Prefix, 0) == 0)
            return &g;
    return nullptr;
}

double To_Ns(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond:
        return value;
    case benchmark::kMicrosecond:
        return value * 1e3;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kSecond:
        return value * 1e9;
    }
    return value;
}

std::string Time_Text(double ns) {
    char buf[32];
    if (ns < 1e4)
        std::snprintf(buf, sizeof buf, "%.0f ns", ns);
    else if (ns < 1e7)
        std::snprintf(buf, sizeof buf, "%.1f us", ns / 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
    return buf;
}

// The console table as usual, and every pair's times kept for the summary.
class T_Pair_Reporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    struct T_Side {
        std::vector<double> Runs_Ns; // clock time of single repetitions
        double Min_Ns = -1;          // the least of the repetitions, when reported
        std::vector<double> Cpu_Ns;  // the least pass's CPU time of single repetitions
        bool Failed = false;
    };
    struct T_Pair {
        T_Side Agent, Floor;
    };
    std::map<std::string, T_Pair> Pairs;
    std::vector<std::string> Order;

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            std::string name = run.run_name.str();
            T_Side* side = Side_Of(name);
            if (!side)
                continue;
            if (run.error_occurred) {
                side->Failed = true;
                continue;
            }
            // The clock figure, for a look beside the CPU figure the pair is judged by.
            double ns = To_Ns(run.GetAdjustedRealTime(), run.time_unit);
            const bool single = run.run_type == Run::RT_Iteration;
            if (single)
                side->Runs_Ns.push_back(ns);
            else if (run.aggregate_name == "min")
                side->Min_Ns = ns;
            // Shown without the single repetitions, the least of them comes as the "min".
            if (auto c = run.counters.find(Least_Cpu_Counter);
                c != run.counters.end() && (single || run.aggregate_name == "min"))
                side->Cpu_Ns.push_back(c->second.value);
        }
    }

    // Prints every pair beside its goal, and to figures (when given) as tab-separated fields;
    // false when a benchmark of a pair failed to run.
    bool Print_Summary(std::FILE* out, std::FILE* figures) const {
        std::vector<std::string> keys = Order;
        std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
            return Sort_Key(a) < Sort_Key(b);
        });
        std::fprintf(out, "\nFigures beside their floors: the least CPU time of a pass (the "
                          "whole process); the clock ratio compares the least of the "
                          "repetitions' average clock times\n");
        std::fprintf(out, "%-28s %12s %12s %8s %8s %8s %s\n", "benchmark", "agent", "floor",
                     "ratio", "clock", "goal", "met");
        bool all_ran = true;
        int met_count = 0, goal_count = 0;
        for (const std::string& key : keys) {
            const T_Pair& p = Pairs.at(key);
            const T_Goal* goal = Goal_Of(key);
            const double agent = Least(p.Agent.Cpu_Ns), floor = Least(p.Floor.Cpu_Ns);
            const double agent_clock = Least_Clock(p.Agent), floor_clock = Least_Clock(p.Floor);
            if (p.Agent.Failed || p.Floor.Failed || agent <= 0 || floor <= 0 || agent_clock <= 0 ||
                floor_clock <= 0) {
                std::fprintf(out, "%-28s %12s %12s %8s %8s %8s %s\n", key.c_str(), "-", "-", "-",
                             "-", "-",
                             p.Agent.Failed || p.Floor.Failed ? "FAILED" : "(one half not run)");
                all_ran = all_ran && !p.Agent.Failed && !p.Floor.Failed;
                continue;
            }
            const bool throughput = goal && goal->Throughput;
            const double ratio = throughput ? floor / agent : agent / floor;
            const double clock_ratio =
                throughput ? floor_clock / agent_clock : agent_clock / floor_clock;
            const bool met = !goal || (throughput ? ratio >= goal->Limit : ratio <= goal->Limit);
            goal_count += goal != nullptr;
            met_count += goal && met;
            char goal_text[16] = "-";
            if (goal)
                std::snprintf(goal_text, sizeof goal_text, "%s%.2f",
                              throughput ? ">=" : "<=", goal->Limit);
            std::fprintf(out, "%-28s %12s %12s %7.2fx %7.2fx %8s %s\n", key.c_str(),
                         Time_Text(agent).c_str(), Time_Text(floor).c_str(), ratio, clock_ratio,
                         goal_text,
                         !goal ? "-"
                         : met ? "yes"
                               : "NO");
            if (figures)
                std::fprintf(figures, "%s\t%.0f\t%.0f\t%.3f\t%.0f\t%.0f\t%.3f\t%s\t%s\n",
                             key.c_str(), agent, floor, ratio, agent_clock, floor_clock,
                             clock_ratio, goal_text,
                             !goal ? "-"
                             : met ? "yes"
                                   : "no");
        }
        std::fprintf(out,
                     "ratio: agent / floor; for the hash, agent throughput / floor throughput. "
                     "Goals met: %d of %d.\n",
                     met_count, goal_count);
        return all_ran;
    }

private:
    T_Side* Side_Of(const std::string& name) {
        for (const char* tag : {"/agent", "/floor"}) {
            std::size_t at = name.find(tag);
            if (at == std::string::npos)
                continue;
            std::string key = name.substr(0, at) + name.substr(at + std::strlen(tag));
            if (std::size_t rt = key.find("/real_time"); rt != std::string::npos)
                key.erase(rt, std::strlen("/real_time"));
            auto [it, added] = Pairs.try_emplace(key);
            if (added)
                Order.push_back(key);
            return tag[1] == 'a' ? &it->second.Agent : &it->second.Floor;
        }
        return nullptr;
    }

    // Goals in their table's order, sizes in numeric order within a goal.
    static std::pair<std::size_t, long> Sort_Key(const std::string& key) {
        std::size_t index = 0;
        while (index < std::size(Goals) && key.rfind(Goals[index].Prefix, 0) != 0)
            ++index;
        std::size_t slash = key.rfind('/');
        long size = slash == std::string::npos ? 0 : std::atol(key.c_str() + slash + 1);
        return {index, size};
    }

    static double Least(const std::vector<double>& values) {
        return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
    }

    static double Least_Clock(const T_Side& side) {
        return side.Min_Ns >= 0 ? side.Min_Ns : Least(side.Runs_Ns);
    }
};

void Keep_Freed_Memory() {
    Tune_Allocator();
    // The largest threshold the allocator takes: every block the benchmarks ask for (a feed of
    // 100,000 items is about 20 MB) then comes from the heap, which is never trimmed.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
}

bool Has_Flag(const std::vector<char*>& args, const char* flag) {
    for (const char* a : args)
        if (std::strncmp(a, flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

std::string Cpu_Model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            std::size_t colon = line.find(':');
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    return "unknown";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bool malloc_defaults = false;
    const char* figures_path = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--malloc_defaults") == 0)
            malloc_defaults = true;
        else if (std::strncmp(argv[i], "--figures=", 10) == 0)
            figures_path = argv[i] + 10;
        else
            args.push_back(argv[i]);
    }
    if (!malloc_defaults)
        Keep_Freed_Memory();
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!Has_Flag(args, "--benchmark_repetitions")) {
        args.push_back(repetitions);
        if (!Has_Flag(args, "--benchmark_display_aggregates_only") &&
            !Has_Flag(args, "--benchmark_report_aggregates_only"))
            args.push_back(aggregates);
    }
    if (!Has_Flag(args, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    // The list benchmarks paint offscreen, whatever desktop the run happens to be on.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Bench_Environment_Begin();
    int status = 0;
    {
        int qt_argc = 1;
        QApplication app(qt_argc, argv);
        std::printf("CPU: %s; allocator: %s\n", Cpu_Model().c_str(),
                    malloc_defaults ? "defaults" : "keeps freed memory");
        std::fflush(stdout);
        // Counters inline rather than in columns: with the pairs interleaved, columns would
        // repeat their header at every change of benchmark.
        T_Pair_Reporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                         : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        std::fflush(stdout);
        std::FILE* figures = figures_path ? std::fopen(figures_path, "w") : nullptr;
        if (figures_path && !figures)
            std::perror(figures_path);
        status = reporter.Print_Summary(stdout, figures) && (!figures_path || figures) ? 0 : 1;
        if (figures && std::fclose(figures) != 0)
            status = 1;
    }
    Bench_Environment_End();
    benchmark::Shutdown();
    return status;
}
