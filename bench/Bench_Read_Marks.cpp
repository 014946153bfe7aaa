// What the user has read, at a hundred thousand items: a new feed measured against the marks
// (every tick that brings one), and the marks written to their file (a second after a click).

#include "Bench_Support.h"

#include "U_Files.h"
#include "U_Ini.h"
#include "U_RSSReader.h"
#include "U_Read_Marks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

T_RSS_Array Products(int count) {
    T_RSS_Array items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        T_RSS_Record& r = items[static_cast<std::size_t>(i)];
        r.link = "https://fennatrope.example/products/" + std::to_string(count - i) + "/";
        r.pubDate = "Tue, " + std::to_string(1 + i % 28) + " Dec 2026 10:00:00 +0000";
    }
    return items;
}

std::vector<std::uint64_t> Product_Keys(const T_RSS_Array& items) {
    std::vector<std::uint64_t> keys;
    keys.reserve(items.size());
    for (const T_RSS_Record& r : items)
        keys.push_back(Product_Read_Key(r.link, r.pubDate));
    return keys;
}

// A user's ids as the site hands them out: rising, with other users' ids between them.
std::vector<std::int32_t> Ids(int count) {
    std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ids[static_cast<std::size_t>(i)] = 1000000 + 7 * (count - i);
    return ids;
}

void Take_Agent(benchmark::State& state) {
    const T_RSS_Array items = Products(static_cast<int>(state.range(0)));
    T_Product_Read_Marks marks;
    marks.Take_List(Product_Keys(items));
    T_Least_Pass least(state);
    for (auto _ : state) {
        marks.Take_List(Product_Keys(items));
        benchmark::DoNotOptimize(marks.Unread_Count());
        least.Passed();
    }
}

// The least any lookup by link and date does: each pair hashed, the keys sorted.
void Take_Floor(benchmark::State& state) {
    const T_RSS_Array items = Products(static_cast<int>(state.range(0)));
    T_Least_Pass least(state);
    for (auto _ : state) {
        std::vector<std::uint64_t> keys = Product_Keys(items);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
        least.Passed();
    }
}

void Save_Agent(benchmark::State& state) {
    std::vector<std::int32_t> ids = Ids(static_cast<int>(state.range(0)));
    std::sort(ids.begin(), ids.end());
    const std::string path = Data_Folder() + "bench_read.txt";
    T_Least_Pass least(state);
    for (auto _ : state) {
        if (!Write_File_Atomically(path, T_Notification_Read_Marks::Text_Of(ids))) {
            state.SkipWithError("the file could not be written");
            break;
        }
        least.Passed();
    }
}

// The same bytes, ready: written, flushed and renamed.
void Save_Floor(benchmark::State& state) {
    std::vector<std::int32_t> ids = Ids(static_cast<int>(state.range(0)));
    std::sort(ids.begin(), ids.end());
    const std::string text = T_Notification_Read_Marks::Text_Of(ids);
    const std::string path = Data_Folder() + "bench_read.txt";
    T_Least_Pass least(state);
    for (auto _ : state) {
        if (!Write_File_Atomically(path, text)) {
            state.SkipWithError("the file could not be written");
            break;
        }
        least.Passed();
    }
}

} // namespace

FENNATROPE_BENCHMARK(Take_Agent)
    ->Name("read_marks_take/agent")
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
FENNATROPE_BENCHMARK(Take_Floor)
    ->Name("read_marks_take/floor")
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
FENNATROPE_BENCHMARK(Save_Agent)
    ->Name("read_marks_save/agent")
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
FENNATROPE_BENCHMARK(Save_Floor)
    ->Name("read_marks_save/floor")
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
