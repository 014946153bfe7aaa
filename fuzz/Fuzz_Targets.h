// The fuzzed readers of outside bytes: each target feeds one input to one reader and checks
// what must hold for any input. The libFuzzer programs and the replay test share them.
#pragma once

#include <span>
#include <string_view>

struct T_Fuzz_Target {
    // Also the name of the target's seed and regression folders.
    const char* Name;
    // False when the input breaks a rule the reader promises; a crash or a sanitizer report
    // ends the process instead.
    bool (*Run)(std::string_view input);
};

std::span<const T_Fuzz_Target> Fuzz_Targets();
// nullptr when there is no target of that name.
const T_Fuzz_Target* Find_Fuzz_Target(std::string_view name);
