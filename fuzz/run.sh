#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in
# their own build folder and runs each from its committed seeds for a bounded time. Fails on the
# first target that crashes, reports a sanitizer error or breaks one of its rules; the input
# that did it is kept in the build folder, to be added to tests/data/fuzz-regressions/<target>/
# together with the fix.
#
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_BUILD_DIR  build folder (default build-fuzz)
#   FUZZ_TARGETS  the targets to run (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"notifications feed ini pw version_file"}
cxx=${FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENNATROPE_FUZZ=ON -DFENNATROPE_BUILD_TESTS=OFF -DFENNATROPE_BUILD_BENCH=OFF \
    -DFENNATROPE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" --target fuzzers

# libFuzzer writes the crashing input itself; aborting at once would skip that.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in $targets; do
    work=$build/fuzz-work/$target
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    echo "-- fuzzing $target for $seconds s"
    # New inputs go to the work folder; the committed seeds stay as they are.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1; then
        tail -n 60 "$work/log" >&2
        echo "FAIL: fuzz target $target; the input that did it:" >&2
        ls -l "$work/artifacts" >&2
        echo "Fix the fault, then copy that input to tests/data/fuzz-regressions/$target/." >&2
        exit 1
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/log" | tr '\n' ' '
    echo
done
