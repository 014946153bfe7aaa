// fennatrope-bench: the agent's costs beside their floors, measured in the same run.
//
// Every benchmark comes in a pair, NAME/agent and NAME/floor; after the usual table the program
// prints each pair's ratio beside its goal. A pair is judged by its least pass (T_Least_Pass), so
// that other load on the machine decides nothing: by the clock, except the changed tick, which is
// judged by the CPU time of the whole process (the loopback site's work counts on both sides; see
// T_Goal::By_Cpu). The ratio by the other clock is printed beside it. Unless the command line says
// otherwise it runs 20 repetitions of 0.1 s in random order. The widgets are painted offscreen.
//
// The allocator handles small blocks as the agent has it do (Tune_Allocator), and the process
// keeps the memory it frees (see Keep_Freed_Memory): in a tight loop the allocator would
// otherwise hand the same pages back to the kernel and fault them in again on every iteration,
// and on a virtual machine those faults can cost more than the work measured.
// --malloc_defaults leaves the allocator as it is. --figures=FILE also writes every pair as a
// line of tab-separated fields: name, agent and floor ns, ratio, the ratio by the other clock,
// the clock judged by ("cpu" or "clock"), goal ("-" for none; ">=" before a throughput goal),
// met ("yes", "NO" or "-").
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
    // Judged by the CPU time of the whole process instead of the clock: where the floor waits
    // for something the agent overlaps with other work (the changed tick's floor waits for its
    // file's flush to the disk, the agent lets the kernel flush while its loop runs), the clock
    // would count the difference for the agent.
    bool By_Cpu = false;
};

// The feed's parse has no goal of its own: the whole changed tick is the figure users feel, and
// its floor includes pugixml's bare load.
const T_Goal Goals[] = {
    {"poll_unchanged_50", 1.5, false},   {"tick_unchanged_50", 1.6, false},
    {"changed_tick", 1.5, false, true},  {"fnv1a_hash", 0.9, true},
    {"notifications_parse", 1.5, false}, {"list_rebuild_10000", 0.5, false},
};

const T_Goal* Goal_Of(const std::string& key) {
    for (const T_Goal& g : Goals)
        if (key.rfind(g.Prefix, 0) == 0)
            return &g;
    return nullptr;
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
        // The least pass of each repetition, by the CPU clock and by the wall clock.
        std::vector<double> Cpu_Ns, Clock_Ns;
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
            // Shown without the single repetitions, the least of them comes as the "min".
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "min")
                continue;
            if (auto c = run.counters.find(Least_Cpu_Counter); c != run.counters.end())
                side->Cpu_Ns.push_back(c->second.value);
            if (auto c = run.counters.find(Least_Clock_Counter); c != run.counters.end())
                side->Clock_Ns.push_back(c->second.value);
        }
    }

    // Prints every pair beside its goal, and to figures (when given) as tab-separated fields;
    // false when a benchmark of a pair failed to run.
    bool Print_Summary(std::FILE* out, std::FILE* figures) const {
        std::vector<std::string> keys = Order;
        std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
            return Sort_Key(a) < Sort_Key(b);
        });
        std::fprintf(out, "\nFigures beside their floors: the least pass, by the clock named; "
                          "\"other\" is the ratio by the other clock\n");
        std::fprintf(out, "%-28s %12s %12s %8s %8s %6s %8s %s\n", "benchmark", "agent", "floor",
                     "ratio", "other", "by", "goal", "met");
        bool all_ran = true;
        int met_count = 0, goal_count = 0;
        for (const std::string& key : keys) {
            const T_Pair& p = Pairs.at(key);
            const T_Goal* goal = Goal_Of(key);
            const bool by_clock = !goal || !goal->By_Cpu;
            const double agent_cpu = Least(p.Agent.Cpu_Ns), floor_cpu = Least(p.Floor.Cpu_Ns);
            const double agent_clock = Least(p.Agent.Clock_Ns);
            const double floor_clock = Least(p.Floor.Clock_Ns);
            if (p.Agent.Failed || p.Floor.Failed || agent_cpu <= 0 || floor_cpu <= 0 ||
                agent_clock <= 0 || floor_clock <= 0) {
                std::fprintf(out, "%-28s %12s %12s %8s %8s %6s %8s %s\n", key.c_str(), "-", "-",
                             "-", "-", "-", "-",
                             p.Agent.Failed || p.Floor.Failed ? "FAILED" : "(one half not run)");
                all_ran = all_ran && !p.Agent.Failed && !p.Floor.Failed;
                continue;
            }
            const bool throughput = goal && goal->Throughput;
            auto ratio_of = [throughput](double agent, double floor) {
                return throughput ? floor / agent : agent / floor;
            };
            const double agent = by_clock ? agent_clock : agent_cpu;
            const double floor = by_clock ? floor_clock : floor_cpu;
            const double ratio = ratio_of(agent, floor);
            const double other =
                by_clock ? ratio_of(agent_cpu, floor_cpu) : ratio_of(agent_clock, floor_clock);
            const bool met = !goal || (throughput ? ratio >= goal->Limit : ratio <= goal->Limit);
            goal_count += goal != nullptr;
            met_count += goal && met;
            char goal_text[16] = "-";
            if (goal)
                std::snprintf(goal_text, sizeof goal_text, "%s%.2f",
                              throughput ? ">=" : "<=", goal->Limit);
            const char* met_text = !goal ? "-" : met ? "yes" : "NO";
            const char* clock_name = by_clock ? "clock" : "cpu";
            std::fprintf(out, "%-28s %12s %12s %7.2fx %7.2fx %6s %8s %s\n", key.c_str(),
                         Time_Text(agent).c_str(), Time_Text(floor).c_str(), ratio, other,
                         clock_name, goal_text, met_text);
            if (figures)
                std::fprintf(figures, "%s\t%.0f\t%.0f\t%.3f\t%.3f\t%s\t%s\t%s\n", key.c_str(),
                             agent, floor, ratio, other, clock_name, goal_text, met_text);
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
    // Many short repetitions in random order: a busy spell of the machine then falls on both
    // halves of a pair, and each half has many chances at a quiet one.
    static char repetitions[] = "--benchmark_repetitions=20";
    static char min_time[] = "--benchmark_min_time=0.1";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!Has_Flag(args, "--benchmark_repetitions")) {
        args.push_back(repetitions);
        if (!Has_Flag(args, "--benchmark_min_time"))
            args.push_back(min_time);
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
