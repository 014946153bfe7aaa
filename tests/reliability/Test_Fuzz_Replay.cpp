// Every fuzz target's seeds, and every input that ever made a target fail, pass through it here
// in the normal builds: a fault the fuzzer once found cannot come back unnoticed.

#include "Fuzz_Targets.h"
#include "U_Files.h"

#include <gtest/gtest.h>

#include <filesystem>

// Parameters print as their names in test output.
void PrintTo(const T_Fuzz_Target& t, std::ostream* os) {
    *os << t.Name;
}

namespace {

class Fuzz_Replay : public ::testing::TestWithParam<T_Fuzz_Target> {};

int Replay(const T_Fuzz_Target& target, const std::string& folder) {
    int files = 0;
    if (!std::filesystem::is_directory(folder))
        return 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (!e.is_regular_file())
            continue;
        std::string input;
        EXPECT_TRUE(Read_Whole_File(e.path().string(), input)) << e.path();
        EXPECT_TRUE(target.Run(input)) << e.path();
        ++files;
    }
    return files;
}

} // namespace

TEST_P(Fuzz_Replay, SeedsAndPastFailuresPass) {
    const T_Fuzz_Target& t = GetParam();
    EXPECT_GT(Replay(t, std::string(FENNATROPE_FUZZ_CORPUS) + "/" + t.Name), 0) << "no seeds";
    Replay(t, std::string(FENNATROPE_TEST_DATA) + "/fuzz-regressions/" + t.Name);
}

INSTANTIATE_TEST_SUITE_P(Targets, Fuzz_Replay,
                         ::testing::ValuesIn(Fuzz_Targets().begin(), Fuzz_Targets().end()),
                         [](const auto& test) { return std::string(test.param.Name); });
