// One libFuzzer program per target; the target's name comes from the build.
#include "Fuzz_Targets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const T_Fuzz_Target& Target() {
    static const T_Fuzz_Target* target = Find_Fuzz_Target(FENNATROPE_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "fuzz: no target named %s\n", FENNATROPE_FUZZ_TARGET);
        std::abort();
    }
    return *target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Target().Run({reinterpret_cast<const char*>(data), size}))
        std::abort();
    return 0;
}
