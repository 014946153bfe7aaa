// Work on bytes already at hand: the reply hash, the notifications reply and the product feed,
// each beside the bare cost of what it builds on.

#include "Bench_Support.h"

#include "U_API_Wrapper.h"
#include "U_PW.h"
#include "U_RSSReader.h"

#include "Test_Site.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

// Bytes of every value, so the hash sees no run a shortcut could exploit.
const std::string& Hash_Input(std::size_t size) {
    // A map's entries stay where they are when others are added, so the reference handed out stays
    // good for the whole run.
    static std::map<std::size_t, std::string> inputs;
    std::string& s = inputs[size];
    // A new entry is an empty string, so its size differs and it is filled once; later calls for
    // the same size skip the loop.
    if (s.size() != size) {
        s.resize(size);
        std::uint32_t x = 12345;
        for (char& c : s) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed start gives the same bytes in
            // every run, so results can be compared. The byte comes from bits 16 to 23 because the
            // lowest bits of such a generator repeat after very few steps.
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 16);
        }
    }
    return s;
}

const std::string& Notifications_Body(int count) {
    static std::map<int, std::string> bodies;
    // The entry is added empty and made only when count is new, so the two halves of a pair read
    // the same text and it is made once.
    auto [it, added] = bodies.try_emplace(count);
    if (added)
        it->second = Make_Notifications_Json(count);
    return it->second;
}

const std::string& Feed_Text(int count) {
    static std::map<int, std::string> texts;
    auto [it, added] = texts.try_emplace(count);
    if (added)
        it->second = Make_Feed_Xml(count);
    return it->second;
}

void Hash_Agent(benchmark::State& state) {
    // Fetched before the T_Least_Pass is made, whose constructor starts the clocks: making the
    // input must not count as part of the first pass.
    const std::string& bytes = Hash_Input(static_cast<std::size_t>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        // Without this the result would be unused and the compiler could drop the hash.
        benchmark::DoNotOptimize(FNV1a_Hash(bytes));
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

// The latency bound of the hash: each byte's step waits for the one before it.
void Hash_Floor(benchmark::State& state) {
    const std::string& bytes = Hash_Input(static_cast<std::size_t>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        std::uint32_t h = 2166136261u;
        // The bytes are read as unsigned char because a plain char may be signed: 0xC8 would then
        // widen to 0xFFFFFFC8 and flip the upper 24 bits of h as well.
        for (unsigned char b : bytes)
            h = (h ^ b) * 16777619u;
        benchmark::DoNotOptimize(h);
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}

void Notifications_Agent(benchmark::State& state) {
    const std::string& body = Notifications_Body(static_cast<int>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        auto list = Parse_Notifications_Body(body);
        // A missing list is tested before its size is read. Comparing the count keeps a parse that
        // lost records from passing as a fast one.
        if (!list || list->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the reply did not read as its records");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        benchmark::DoNotOptimize(list->data());
        // The pass is counted while list still exists, so freeing its records falls into the time
        // of the next pass.
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(body.size()));
}

void Notifications_Floor(benchmark::State& state) {
    const std::string& body = Notifications_Body(static_cast<int>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        // A new document for each pass, so its memory is allocated anew, as the agent's list is in
        // the other half.
        rapidjson::Document document;
        // This form of Parse leaves its input unchanged, so the same body serves every pass.
        document.Parse(body.data(), body.size());
        if (document.HasParseError()) {
            state.SkipWithError("RapidJSON refused the reply");
            break;
        }
        benchmark::DoNotOptimize(&document);
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(body.size()));
}

void Feed_Agent(benchmark::State& state) {
    const std::string& text = Feed_Text(static_cast<int>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        // A reader of its own each time: a second read of the same feed would stop at its
        // unchanged first date.
        T_RSS_Reader reader("");
        // Any result other than rr_New_Data ends the run, so a pass that built no new list is not
        // timed as a read.
        if (reader.Parse_Feed(text) != rr_New_Data) {
            state.SkipWithError("the feed did not read");
            break;
        }
        std::shared_ptr<const T_RSS_Array> items;
        reader.Get_Items(items);
        benchmark::DoNotOptimize(items.get());
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void Feed_Floor(benchmark::State& state) {
    const std::string& text = Feed_Text(static_cast<int>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        pugi::xml_document document;
        // load_buffer parses a private copy of the text. The in-place form would write into the
        // shared text and spoil it for the next pass.
        if (!document.load_buffer(text.data(), text.size())) {
            state.SkipWithError("pugixml refused the feed");
            break;
        }
        benchmark::DoNotOptimize(&document);
        least.Passed();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

} // namespace

// The sizes are 4,096 and 1,048,576 bytes. Both halves of a pair need the same arguments, or a
// figure has no counterpart to be compared with.
FENNATROPE_BENCHMARK(Hash_Agent)->Name("fnv1a_hash/agent")->Arg(4 << 10)->Arg(1 << 20);
FENNATROPE_BENCHMARK(Hash_Floor)->Name("fnv1a_hash/floor")->Arg(4 << 10)->Arg(1 << 20);

// Each Arg arrives as state.range(0), here the number of records; the unit changes only how times
// are shown.
FENNATROPE_BENCHMARK(Notifications_Agent)
    ->Name("notifications_parse/agent")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
FENNATROPE_BENCHMARK(Notifications_Floor)
    ->Name("notifications_parse/floor")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

FENNATROPE_BENCHMARK(Feed_Agent)
    ->Name("feed_parse/agent")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
FENNATROPE_BENCHMARK(Feed_Floor)
    ->Name("feed_parse/floor")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
