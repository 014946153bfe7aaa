// What the benchmarks share: a private configuration folder, the loopback site, and a bare
// HTTP/1.1 client on one kept-alive socket that sets the floor for every exchange with the site.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class T_Test_Site;

// Every benchmark also reports the least time of its repetitions, the figure its pair is compared
// by: a busy machine only ever adds time, to either half of a pair.
double Bench_Min(const std::vector<double>& values);
#define FENNATROPE_BENCHMARK(function) BENCHMARK(function)->ComputeStatistics("min", Bench_Min)

// The least time one pass of a benchmark's loop took, by the CPU clock of the whole process (the
// loopback site's threads count as well) and by the wall clock. Other load on the machine
// stretches the side of a pair with more work the most, and it stretches the average of the
// passes; the fastest pass it hardly touches. Short passes are timed in batches of about 200 us,
// so that reading the clocks costs under 1 %. Made just before the loop; Passed() at the end of
// every pass; the figures go to the counters Least_Cpu_Counter and Least_Clock_Counter (ns) when
// it ends.
inline constexpr const char* Least_Cpu_Counter = "least_cpu_ns";
inline constexpr const char* Least_Clock_Counter = "least_clock_ns";
class T_Least_Pass {
public:
    explicit T_Least_Pass(benchmark::State& state);
    ~T_Least_Pass();
    T_Least_Pass(const T_Least_Pass&) = delete;
    T_Least_Pass& operator=(const T_Least_Pass&) = delete;

    void Passed() {
        if (++In_Batch >= Batch)
            End_Batch();
    }

private:
    struct T_Least {
        double Start_Ns = 0;
        double Least_Ns = -1;
        double First_Ns = -1;
        // Takes the batch that ended at now_ns; the time of one pass.
        double Take(double now_ns, long passes, bool warm);
        double Figure() const { return Least_Ns >= 0 ? Least_Ns : First_Ns; }
    };
    benchmark::State& State;
    T_Least Cpu, Clock;
    bool Warm = false;
    long Batch = 1;
    long In_Batch = 0;

    void End_Batch();
};

// The user the benchmarks sign in as.
inline constexpr const char* Bench_User = "bench";
inline constexpr const char* Bench_Password = "bench-pw";

// Folders, configuration and site addresses of the benchmark process. Call once, before any
// benchmark runs; Bench_Environment_End removes the temporary folder again.
void Bench_Environment_Begin();
void Bench_Environment_End();

// The loopback site, started on first use; it plays the production address of the agent.
T_Test_Site& Bench_Site();

// A bare client: prebuilt requests written to one socket, replies read by Content-Length. The
// requests carry the same headers the agent sends, so the site does the same work for both.
class T_Raw_Http {
public:
    explicit T_Raw_Http(int port);
    ~T_Raw_Http();
    T_Raw_Http(const T_Raw_Http&) = delete;
    T_Raw_Http& operator=(const T_Raw_Http&) = delete;

    // A GET request of target with Basic credentials (none when user is empty).
    std::string Request(const std::string& target, const std::string& user,
                        const std::string& password) const;
    // Sends request and reads its reply; false on a broken exchange or a status other than 200.
    bool Get(const std::string& request, std::string& body);

private:
    int Port;
    int Fd = -1;
    std::string Buffer;

    bool Connect();
    void Close();
    bool Exchange(const std::string& request, std::string& body, bool& retry);
};
