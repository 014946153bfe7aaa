#!/usr/bin/env bash
# The agent's footprint on a desktop, beside a minimal Qt Widgets window with a tray icon
# (fennatrope-floor-window) measured in the same run:
#
#   bench/footprint.sh [BUILD_DIR]          (default BUILD_DIR: build)
#
# Starts a virtual desktop (desktop-session, with a D-Bus tray and a notification service) and
# runs inside it. The test site plays the development server on 127.0.0.1:8000 with 1,000
# notifications and 1,000 products, and with a changed reply on every request. The agent starts
# with "Debug" and folders of its own (a temporary XDG_CONFIG_HOME and HOME), and is signed in
# through its login panel with the keyboard. Printed, agent beside floor:
#   - the time from start to the first painted window (median and least of FOOTPRINT_RUNS starts,
#     11, the programs started in turn);
#   - resident and private memory 10 s after start (private: the pages the program has written
#     and no other process shares: heap, stacks, relocated library data; the clean pages of
#     libraries count as private only while no other process maps them, so they are shown apart);
#   - CPU used over the following FOOTPRINT_IDLE_S seconds (60) of idle;
#   - memory growth over FOOTPRINT_POLLS polls (1,000), by fennatrope-poll-driver: the agent's own
#     window and tick handler, ticked back to back (the agent's own timer would take 500 s a tick);
#   - the start figures of two steps between the floor and the agent: the floor with one line of
#     text, and that with libcurl loaded and initialised (fennatrope-floor-window-curl).
# Needs the build's fennatrope-agent, fennatrope-test-site and the programs of bench/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Desktop_Bench_Lib.sh"
on_desktop "${BASH_SOURCE[0]}" "$@"
bench_programs "$build" agent=app/fennatrope-agent site=tools/fennatrope-test-site \
    floor=bench/fennatrope-floor-window floor_curl=bench/fennatrope-floor-window-curl \
    first_paint=bench/fennatrope-first-paint cpu_time=bench/fennatrope-cpu-time \
    driver=bench/fennatrope-poll-driver
runs=${FOOTPRINT_RUNS:-11}
idle_s=${FOOTPRINT_IDLE_S:-60}
polls=${FOOTPRINT_POLLS:-1000}

private_folders footprint

pids=()
stop_all() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap 'stop_all; rm -rf "$work"' EXIT
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
cpu_ns_of() { "$cpu_time" "$1"; }

wait_for_port_8000
"$site" --port 8000 --user "$user:$password" --notifications 1000 --products 1000 --changing \
    >"$work/site.out" 2>&1 &
pids+=($!)
wait_until "test site" 30 grep -q listening "$work/site.out"

echo "== signing in through the login panel" >&2
"$agent" Debug >"$work/agent.out" 2>&1 &
agent_pid=$!
wait_until "agent window" 60 has_agent_window
sign_in "$user" "$password"
wait_until "stored sign-in" 60 grep -q "^Login=$user" "$data/cfg.ini"
wait_until "notification file" 60 test -s "$data/${user}_notifications.txt"
stop "$agent_pid"

# The programs measured: the floor, two steps from it towards the agent, and the agent.
names=(floor text curl agent)
declare -A command=(
    [floor]="$floor"
    [text]="$floor --text"
    [curl]="$floor_curl --text"
    [agent]="$agent Debug")
declare -A window=([floor]=Floor_Window [text]=Floor_Window [curl]=Floor_Window
                   [agent]=TFennatropeAgentMain_Form)

echo "== first paint: $runs starts of each, in turn, after one start of each to warm the caches" >&2
for ((i = 0; i <= runs; i++)); do
    line=""
    for n in "${names[@]}"; do
        # shellcheck disable=SC2086 # a command is its words
        ms=$("$first_paint" --match "${window[$n]}" -- ${command[$n]}) || fail "$n: no painted window"
        ((i == 0)) || echo "$ms" >>"$work/paint.$n"
        line+=" $n $ms ms"
    done
    ((i == 0)) || echo "   start $i:$line" >&2
done

# Starts a program; prints its memory 10 s after the start and, given an idle time, its CPU time
# over that long after the 10 s: "rss_kib private_dirty_kib private_clean_kib cpu_ns".
measure() {
    local idle=$1 pid cpu0 mem cpu=0
    shift
    "$@" >"$work/measured.out" 2>&1 &
    pid=$!
    sleep 10
    kill -0 "$pid" 2>/dev/null || fail "$1 ended early"
    mem=$(memory_of "$pid")
    if ((idle > 0)); then
        cpu0=$(cpu_ns_of "$pid")
        sleep "$idle"
        cpu=$(($(cpu_ns_of "$pid") - cpu0))
    fi
    echo "$mem $cpu"
    stop "$pid"
}
declare -A rss private clean cpu paint fastest
before=$(stat -c %Y "$data/${user}_notifications.txt")
sleep 1.1
for n in "${names[@]}"; do
    idle=0
    [[ $n == floor || $n == agent ]] && idle=$idle_s
    if ((idle > 0)); then
        echo "== $n: memory 10 s after start, then CPU over $idle s of idle" >&2
    else
        echo "== $n: memory 10 s after start" >&2
    fi
    # shellcheck disable=SC2086
    measure "$idle" ${command[$n]} >"$work/$n.measured"
    read -r "rss[$n]" "private[$n]" "clean[$n]" "cpu[$n]" <"$work/$n.measured"
    paint[$n]=$(median <"$work/paint.$n")
    fastest[$n]=$(least <"$work/paint.$n")
done
(($(stat -c %Y "$data/${user}_notifications.txt") > before)) ||
    fail "the measured agent did not poll as the signed-in user"

echo "== $polls polls, each with changed notifications and a changed feed" >&2
"$driver" --polls "$polls" >"$work/driver.out" 2>"$work/driver.err" ||
    fail "the poll driver failed: $(cat "$work/driver.out")"
seconds=0 new_notifications=0 new_feeds=0
rss_before_kib=0 rss_after_kib=0 private_before_kib=0 private_after_kib=0
eval "$(tr ' ' '\n' <"$work/driver.out" | grep -E '^[a-z_]+=[0-9.]+$')"

pct() { awk -v ns="$1" -v s="$idle_s" 'BEGIN { printf "%.3f %% (%.1f ms)", ns / 1e7 / s, ns / 1e6 }'; }
growth=$((rss_after_kib - rss_before_kib))
private_growth=$((private_after_kib - private_before_kib))
a=agent f=floor

cat <<EOF

Footprint: fennatrope-agent Debug beside fennatrope-floor-window; $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
| figure | agent | floor | goal | met |
|---|---|---|---|---|
| first paint after start, median of $runs (least) | ${paint[$a]} ms (${fastest[$a]} ms) | ${paint[$f]} ms (${fastest[$f]} ms) | at most floor + 60 ms | $(yes_no "${paint[$a]} <= ${paint[$f]} + 60") |
| resident memory 10 s after start | $(mb "${rss[$a]}") | $(mb "${rss[$f]}") | at most 40 MB, and floor + 7 MB | $(yes_no "${rss[$a]} <= 40 * 1024 && ${rss[$a]} <= ${rss[$f]} + 7 * 1024") |
| private memory 10 s after start | $(mb "${private[$a]}") | $(mb "${private[$f]}") | at most 8 MB | $(yes_no "${private[$a]} <= 8 * 1024") |
| CPU over $idle_s s of idle | $(pct "${cpu[$a]}") | $(pct "${cpu[$f]}") | under 0.05 % | $(yes_no "${cpu[$a]} / 1e7 / $idle_s < 0.05") |
| resident growth over $polls polls | $(mb "$growth") ($(mb "$rss_before_kib") to $(mb "$rss_after_kib")) | - | under 1 MB | $(yes_no "$growth < 1024") |
| private growth over $polls polls | $(mb "$private_growth") | - | - | - |

From the floor to the agent, step by step (same run)
| program | first paint, median (least) | resident | private | private clean library pages |
|---|---|---|---|---|
| floor: empty window and tray icon | ${paint[floor]} ms (${fastest[floor]} ms) | $(mb "${rss[floor]}") | $(mb "${private[floor]}") | $(mb "${clean[floor]}") |
| floor with one line of text | ${paint[text]} ms (${fastest[text]} ms) | $(mb "${rss[text]}") | $(mb "${private[text]}") | $(mb "${clean[text]}") |
| the same, with libcurl loaded and initialised | ${paint[curl]} ms (${fastest[curl]} ms) | $(mb "${rss[curl]}") | $(mb "${private[curl]}") | $(mb "${clean[curl]}") |
| agent, signed in, 1,000 notifications and 1,000 products | ${paint[agent]} ms (${fastest[agent]} ms) | $(mb "${rss[agent]}") | $(mb "${private[agent]}") | $(mb "${clean[agent]}") |
Polls: $polls in $seconds s; new notification lists: $new_notifications, new feeds: $new_feeds.
Private: the pages a program has written and shares with no other process (heap, stacks,
relocated library data). Library pages that no other process happens to map count as private
clean; they depend on what else runs, so they are listed apart.
EOF
