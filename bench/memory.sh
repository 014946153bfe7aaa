#!/usr/bin/env bash
# Whether the agent gives back the memory of a large reply once a small one has replaced it, and
# how long its window takes to answer meanwhile, measured from outside its process:
#
#   bench/memory.sh [BUILD_DIR]          (default BUILD_DIR: build)
#
# Starts a virtual desktop (desktop-session, with a D-Bus tray) and runs inside it, with folders
# of its own. The agent runs with "Debug" against the test site on 127.0.0.1:8000 and is signed
# in through its login panel while the site serves 3 notifications and 3 products. Then, for
# MEMORY_CYCLES cycles (2), the site serves MEMORY_LARGE (100,000) notifications, then 3 again,
# and F5 (Refresh now) in the window runs a tick with each; a last cycle does the same with as
# many products as well. Printed:
#   - the private memory (Private_Dirty of /proc/PID/smaps_rollup) 10 s after the sign-in, and
#     10 s after each tick (the tick has ended when the notification file has been replaced).
#     Goal: 10 s after the last small reply of the notifications' cycles, within 10 MB of what it
#     was before the first large one.
#   - the longest time the window took to answer a _NET_WM_PING (fennatrope-window-ping, pinging
#     from before each tick to 10 s after it) during the large ticks, and during the small ticks
#     that free the large lists, beside the longest answer over the 10 s of idle after the
#     sign-in (what the desktop and the machine add). Goal: at most 50 ms, in the notifications'
#     cycles.
# Needs the build's fennatrope-agent, fennatrope-test-site and fennatrope-window-ping.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Desktop_Bench_Lib.sh"
on_desktop "${BASH_SOURCE[0]}" "$@"
bench_programs "$build" agent=app/fennatrope-agent site=tools/fennatrope-test-site \
    window_ping=bench/fennatrope-window-ping
cycles=${MEMORY_CYCLES:-2}
large=${MEMORY_LARGE:-100000}

private_folders memory
file=$data/${user}_notifications.txt

agent_pid= ping_pid=
stop_pid() { [[ -z $1 ]] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }; }
trap 'stop_pid "$ping_pid"; stop_pid "$agent_pid"; stop_site; rm -rf "$work"' EXIT
private_kib() { memory_of "$agent_pid" | awk '{ print $2 }'; }
file_size() { stat -c %s "$file" 2>/dev/null || echo 0; }
file_above() { (($(file_size) > $1)); }
file_below() { (($(file_size) < $1)); }
feed_gets() { grep -c 'GET .*/feed/' "$work/agent.out" || true; }
feed_asked_since() { (($(feed_gets) > $1)); }
# wait_until_quiet SECONDS COMMAND...: polls COMMAND until it succeeds; false after the time.
wait_until_quiet() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

echo "== signing in with 3 notifications and 3 products" >&2
start_site --notifications 3 --products 3
# The diagnostics tell when a tick has begun.
"$agent" Debug --verbose >"$work/agent.out" 2>&1 &
agent_pid=$!
wait_until "agent window" 60 has_agent_window
sign_in "$user" "$password"
wait_until "stored sign-in" 60 grep -q "^Login=$user" "$data/cfg.ini"
wait_until "notification file" 60 test -s "$file"
# The floor of the answers: the window pinged while nothing happens.
"$window_ping" --window "$(agent_window)" >"$work/ping.out" 2>&1 &
ping_pid=$!
sleep 10
stop_pid "$ping_pid"
ping_pid=
idle_ms=$(sed -n 's/.*longest_ms=\([0-9.]*\).*/\1/p' "$work/ping.out")
before=$(private_kib)
echo "   private memory 10 s after the sign-in: $(mb "$before"); longest answer meanwhile: $idle_ms ms" >&2

# tick NOTIFICATIONS PRODUCTS: serves as many, presses F5 while the window is pinged, waits for
# the notification file of that reply, and 10 s more; sets tick_ms to the longest answer and
# tick_kib to the private memory then.
tick() {
    local count=$1
    start_site --notifications "$count" --products "$2"
    "$window_ping" --window "$(agent_window)" >"$work/ping.out" 2>&1 &
    ping_pid=$!
    local old_size gets
    old_size=$(file_size)
    # A key press now and then goes astray on a busy desktop: pressed again until the feed is asked
    # for.
    gets=$(feed_gets)
    for ((try = 0; try < 5; try++)); do
        focus_agent
        xdotool key F5
        wait_until_quiet 5 feed_asked_since "$gets" && break
    done
    if ((count > 3)); then
        wait_until "large notification file" 120 file_above $((old_size * 100))
    else
        wait_until "small notification file" 120 file_below $((old_size / 100))
    fi
    sleep 10
    stop_pid "$ping_pid"
    ping_pid=
    tick_ms=$(sed -n 's/.*longest_ms=\([0-9.]*\).*/\1/p' "$work/ping.out")
    [[ -n $tick_ms ]] || fail "no answer to the window pings: $(cat "$work/ping.out")"
    sed 's/^/     /' "$work/ping.out" >&2
    tick_kib=$(private_kib)
    grep -o 'freed heap pages.*' "$work/agent.out" | tail -1 | sed 's/^/     /' >&2 || true
    echo "   longest answer $tick_ms ms; private memory 10 s after: $(mb "$tick_kib")" >&2
}
larger() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'; }

# cycle PRODUCTS: a large reply, then a small one; sets large_ms, small_ms, peak_kib, after_kib.
cycle() {
    echo "== $(thousands "$large") notifications, $(thousands "$1") products" >&2
    tick "$large" "$1"
    large_ms=$(larger "$large_ms" "$tick_ms")
    ((tick_kib > peak_kib)) && peak_kib=$tick_kib
    echo "== 3 notifications, 3 products" >&2
    tick 3 3
    small_ms=$(larger "$small_ms" "$tick_ms")
    after_kib=$tick_kib
}
large_ms=0 small_ms=0 peak_kib=0 after_kib=0
for ((i = 1; i <= cycles; i++)); do
    cycle 3
done
notes_large_ms=$large_ms notes_small_ms=$small_ms notes_peak_kib=$peak_kib notes_after_kib=$after_kib
large_ms=0 small_ms=0 peak_kib=0 after_kib=0
cycle "$large"
stop_pid "$agent_pid"
agent_pid=
stop_site

count_text=$(thousands "$large")
cat <<EOF

Memory: fennatrope-agent Debug on a virtual desktop; $cycles cycles of $count_text notifications, then 3, and one cycle of $count_text notifications and products; $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
| figure | agent | goal | met |
|---|---|---|---|
| private memory 10 s after the last small reply (before the first large one: $(mb "$before"); 10 s after a large one: $(mb "$notes_peak_kib")) | $(mb "$notes_after_kib") ($(mb $((notes_after_kib - before))) more) | at most 10 MB more | $(yes_no "$notes_after_kib - $before <= 10 * 1024") |
| longest answer to the window manager's ping during a tick that brings $count_text notifications (floor: over 10 s of idle) | $notes_large_ms ms ($idle_ms ms) | at most 50 ms | $(yes_no "$notes_large_ms <= 50") |
| the same during the tick that replaces them by 3 | $notes_small_ms ms | at most 50 ms | $(yes_no "$notes_small_ms <= 50") |
| with $count_text products as well: private memory 10 s after the small reply (10 s after the large one: $(mb "$peak_kib")) | $(mb "$after_kib") ($(mb $((after_kib - before))) more) | - | - |
| the same: longest answer during the large tick, during the small one | $large_ms ms, $small_ms ms | - | - |
EOF
