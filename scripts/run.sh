#!/usr/bin/env bash
# The run command: installs missing packages, builds, and starts the agent.
#
#   scripts/run.sh           the agent, against the site the build is configured for
#   scripts/run.sh --demo    the agent in debug mode against the project's own demo site on
#                            127.0.0.1:8000 (user "demo", password "demo"), with a configuration
#                            folder of its own under the build folder
#
# BUILD_DIR (default build) and CMAKE_ARGS (extra -D settings) change the build.
set -euo pipefail
cd "$(dirname "$0")/.."
# Running needs only the runtime and build lists: the tests and benchmarks are left out.
scripts/install-deps.sh runtime build
build=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build" -G Ninja -DFENNATROPE_BUILD_TESTS=OFF -DFENNATROPE_BUILD_BENCH=OFF \
    ${CMAKE_ARGS:-} >/dev/null

if [[ ${1:-} != --demo ]]; then
    cmake --build "$build" --target fennatrope-agent
    exec "$build/app/fennatrope-agent" "$@"
fi

cmake --build "$build" --target fennatrope-agent fennatrope-test-site
demo=$build/demo
mkdir -p "$demo/config"
chmod 700 "$demo/config"

# In debug mode the agent reads its version file next to the program. The demo publishes the
# next minor version, so the About box shows its "new version" link.
config_h=$build/generated/Build_Config.h
major=$(sed -n 's/^#define FENNATROPE_VERSION_MAJOR //p' "$config_h")
minor=$(sed -n 's/^#define FENNATROPE_VERSION_MINOR //p' "$config_h")
token=$(sed -n 's/^#define FENNATROPE_VALIDATE_TOKEN "\(.*\)"$/\1/p' "$config_h")
cat >"$build/app/agentversion.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<AGENT_VERSION><MAJOR>$major</MAJOR><MINOR>$((minor + 1))</MINOR><VALIDATE_XML>$token</VALIDATE_XML></AGENT_VERSION>
XML

"$build/tools/fennatrope-test-site" --port 8000 --user demo:demo --notifications 6 \
    --products 12 --publish "$major.$((minor + 1))" &
site=$!
trap 'kill $site 2>/dev/null; wait $site 2>/dev/null' EXIT
for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null && break
    kill -0 $site 2>/dev/null || { echo "run.sh: the demo site did not start (is port 8000 taken?)" >&2; exit 1; }
    sleep 0.1
done
echo "Demo site on http://127.0.0.1:8000 - sign in as demo / demo. Exit the agent with File > Full_Exit_A."
XDG_CONFIG_HOME=$PWD/$demo/config "$build/app/fennatrope-agent" Debug
