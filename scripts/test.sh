#!/usr/bin/env bash
# The test command: installs missing packages, configures, builds and runs every test.
# BUILD_DIR (default build) and CMAKE_ARGS (extra -D settings) change the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
# CI treats compiler warnings as errors.
extra=""
[[ ${CI:-} == true ]] && extra="-DFENNATROPE_WERROR=ON"
# shellcheck disable=SC2086
# The run command may have left the tests out of the same build folder.
cmake -S . -B "$build" -G Ninja -DFENNATROPE_BUILD_TESTS=ON -DFENNATROPE_BUILD_BENCH=ON $extra \
    ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
