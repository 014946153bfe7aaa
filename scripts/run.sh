#!/usr/bin/env bash
# The run command: installs missing packages, builds, and starts the agent.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --target fennatrope-agent
exec "$build/app/fennatrope-agent" "$@"
