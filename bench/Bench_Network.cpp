// The exchanges with the site over loopback: an unchanged notification poll and a whole tick
// without the window, each beside the same GETs on one kept-alive bare socket.

#include "Bench_Support.h"

#include "U_API_Wrapper.h"
#include "U_RSSReader.h"
#include "U_URLs.h"

#include "Test_Site.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The floors send these targets themselves, so they must stay the same requests the agent's own
// objects make; otherwise a pair compares different work.
const std::string Version_Target = "/webapi/get_api_ver/?format=json";
const std::string Notifications_Target = "/webapi/notifications/?format=json";
const std::string Feed_Target = "/data_extraction/latest_product/feed/";

// A session that has taken the site's list once, so that every further poll is unchanged.
bool Prime(TAPI_Wrapper_DataModule& api, benchmark::State& state) {
    api.Set_Login(Bench_User, Bench_Password);
    // New data and no change both count as a good first poll, since either means the exchange went
    // through.
    T_Refresh_Result first = api.Refresh_Notifications();
    if (first != rr_New_Data && first != rr_No_Change) {
        // SkipWithError only marks the run as failed and does not leave the function, so the false
        // result is what makes the caller stop before its loop.
        state.SkipWithError("the first poll failed");
        return false;
    }
    return true;
}

void Poll_Unchanged_Agent(benchmark::State& state) {
    Bench_Site().Clear_Requests();
    TAPI_Wrapper_DataModule api;
    if (!Prime(api, state))
        return;
    T_Least_Pass least(state);
    for (auto _ : state) {
        // Login and the first full answer are behind it by now, so a pass times one repeated poll.
        // Any other result means different work was done, and the run fails instead of giving a
        // misleading figure.
        if (api.Refresh_Notifications() != rr_No_Change) {
            state.SkipWithError("a poll did not report an unchanged list");
            break;
        }
        least.Passed();
    }
}

void Poll_Unchanged_Floor(benchmark::State& state) {
    T_Test_Site& site = Bench_Site();
    site.Clear_Requests();
    T_Raw_Http http(site.Port());
    // Both request texts are built once, ahead of the loop, so a pass pays for the exchanges
    // alone.
    const std::string version = http.Request(Version_Target, Bench_User, Bench_Password);
    const std::string notes = http.Request(Notifications_Target, Bench_User, Bench_Password);
    std::string body;
    T_Least_Pass least(state);
    for (auto _ : state) {
        // One pass is two GETs, version then list, to stand against a single
        // Refresh_Notifications; the first failure ends the run.
        if (!http.Get(version, body) || !http.Get(notes, body)) {
            state.SkipWithError("a bare GET failed");
            break;
        }
        // Nothing reads the body, so this keeps the compiler from treating it as unused.
        benchmark::DoNotOptimize(body.data());
        least.Passed();
    }
}

void Tick_Unchanged_Agent(benchmark::State& state) {
    Bench_Site().Clear_Requests();
    T_RSS_Reader feed(Feed_URL());
    TAPI_Wrapper_DataModule api;
    // The feed needs a first read just as the session does; if that read fails, Prime is not
    // called at all.
    if (feed.Read_Feed() == rr_Failed || !Prime(api, state)) {
        state.SkipWithError("the first tick failed");
        return;
    }
    T_Least_Pass least(state);
    for (auto _ : state) {
        // The feed is read before the notifications, the order the floor's three GETs follow.
        if (feed.Read_Feed() != rr_No_Change || api.Refresh_Notifications() != rr_No_Change) {
            state.SkipWithError("a tick did not report unchanged data");
            break;
        }
        least.Passed();
    }
}

void Tick_Unchanged_Floor(benchmark::State& state) {
    T_Test_Site& site = Bench_Site();
    site.Clear_Requests();
    T_Raw_Http http(site.Port());
    const std::string feed = http.Request(Feed_Target, "", "");
    const std::string version = http.Request(Version_Target, Bench_User, Bench_Password);
    const std::string notes = http.Request(Notifications_Target, Bench_User, Bench_Password);
    std::string body;
    T_Least_Pass least(state);
    for (auto _ : state) {
        if (!http.Get(feed, body) || !http.Get(version, body) || !http.Get(notes, body)) {
            state.SkipWithError("a bare GET failed");
            break;
        }
        benchmark::DoNotOptimize(body.data());
        least.Passed();
    }
}

} // namespace

// The reporter pairs the halves by name: "poll_unchanged_50/agent/real_time" loses "/agent" and
// "/real_time" and becomes "poll_unchanged_50", which must match the other half and begin with a
// prefix in Goals to be judged.
FENNATROPE_BENCHMARK(Poll_Unchanged_Agent)
    ->Name("poll_unchanged_50/agent")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
FENNATROPE_BENCHMARK(Poll_Unchanged_Floor)
    ->Name("poll_unchanged_50/floor")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
// Judged by the clock against a limit of 1.6: 300 us beside a floor of 200 us gives 1.50 and meets
// it.
FENNATROPE_BENCHMARK(Tick_Unchanged_Agent)
    ->Name("tick_unchanged_50/agent")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
FENNATROPE_BENCHMARK(Tick_Unchanged_Floor)
    ->Name("tick_unchanged_50/floor")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
