#!/usr/bin/env bash
# The signed-in agent's first paint, seen from outside (the X server) and from inside (Qt's
# painting log), beside the floor window with a line of text, measured in the same run:
#
#   bench/outside_paint.sh [BUILD_DIR]          (default BUILD_DIR: build)
#
# Starts a virtual desktop (desktop-session, with a D-Bus tray) and runs inside it, with folders
# of its own (a temporary XDG_CONFIG_HOME and HOME). The test site plays the development server
# on 127.0.0.1:8000 with 1,000 notifications and 1,000 products; the user is stored beforehand
# (store_user) and the agent started once to keep the notifications. Then, OUTSIDE_PAINT_RUNS
# times (11) after one round to warm the caches, in turn: the floor (fennatrope-floor-window
# --text), and "fennatrope-agent Debug" with a prompt site, a slow one (2 s per answer) and a
# silent one (it reads requests and answers none). fennatrope-outside-paint times each start:
# the window's map and its first painted frame as the X server shows them, and the first flush
# in the painting log. Printed: median and least of each, and the agent's first frame against
# the floor's. Goal: at most 1.5 times the floor, whatever the site does.
# Needs the build's fennatrope-agent, fennatrope-test-site, store_user and the programs of bench/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Desktop_Bench_Lib.sh"
on_desktop "${BASH_SOURCE[0]}" "$@"
bench_programs "$build" agent=app/fennatrope-agent site=tools/fennatrope-test-site \
    store_user=tests/app/store_user floor=bench/fennatrope-floor-window \
    probe=bench/fennatrope-outside-paint
runs=${OUTSIDE_PAINT_RUNS:-11}

private_folders outside-paint
trap 'stop_site; rm -rf "$work"' EXIT
# The site of every start: a signed-in user's lists of some length.
start_site_of() { start_site --notifications 1000 --products 1000 "$@"; }
# measure NAME MATCH COMMAND...: one start; its figures are kept under NAME.
measure() {
    local name=$1 match=$2 line
    shift 2
    dunstctl close-all 2>/dev/null || true
    line=$("$probe" --log "$match" -- "$@") || fail "$name: no painted window"
    echo "$line"
    if ((round > 0)); then
        for key in map frame log; do
            sed -n "s/.*\\b$key=\\([0-9.]*\\).*/\\1/p" <<<"$line" >>"$work/$name.$key"
        done
    fi
}

echo "== storing the user and keeping the notifications once" >&2
start_site_of
printf '%s\n' "$password" | "$store_user" "$user" >/dev/null
"$agent" Debug >"$work/agent.out" 2>&1 &
agent_pid=$!
wait_until "notification file" 30 test -s "$data/${user}_notifications.txt"
kill "$agent_pid"
wait "$agent_pid" || true

names=(floor prompt slow silent)
echo "== $runs starts of each, in turn, after one round to warm the caches" >&2
for ((round = 0; round <= runs; round++)); do
    line=""
    line+=" floor $(measure floor Floor_Window "$floor" --text)"
    start_site_of
    line+=" | prompt $(measure prompt TFennatropeAgentMain_Form "$agent" Debug)"
    kill -USR1 "$site_pid"
    wait_until "silent site" 30 grep -q '^fennatrope-test-site: silent$' "$work/site.out"
    line+=" | silent $(measure silent TFennatropeAgentMain_Form "$agent" Debug)"
    start_site_of --delay-ms 2000
    line+=" | slow $(measure slow TFennatropeAgentMain_Form "$agent" Debug)"
    ((round == 0)) || echo "   start $round:$line" >&2
done
stop_site

figure() { echo "$(median <"$work/$1.$2") ms ($(least <"$work/$1.$2") ms)"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
floor_frame=$(median <"$work/floor.frame")
floor_log=$(median <"$work/floor.log")

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
cat <<EOF

First paint from outside: fennatrope-agent Debug, signed in (1,000 notifications, 1,000 products),
beside fennatrope-floor-window --text; $(nproc) cores, $cpu; median of $runs (least)
| program | window mapped | first painted frame (X server) | first flush (painting log) | frame / floor | log / floor | goal | met |
|---|---|---|---|---|---|---|---|
EOF
for n in "${names[@]}"; do
    label=$n
    case $n in
    floor) label="floor: window, tray icon, a line of text" ;;
    prompt) label="agent, site prompt" ;;
    slow) label="agent, site slow (2 s an answer)" ;;
    silent) label="agent, site silent" ;;
    esac
    frame=$(median <"$work/$n.frame")
    log=$(median <"$work/$n.log")
    goal="-" met="-"
    if [[ $n != floor ]]; then
        goal="at most 1.5x"
        met=$(yes_no "$frame <= 1.5 * $floor_frame")
    fi
    echo "| $label | $(figure "$n" map) | $(figure "$n" frame) | $(figure "$n" log) |" \
        "$(ratio "$frame" "$floor_frame")x | $(ratio "$log" "$floor_log")x | $goal | $met |"
done
cat <<EOF
Times from just before the start. The X server's figures poll it every millisecond or so: the
map when the window (and its frame) is viewable, the frame when most of eight rows across the
window no longer show what the screen showed there before the start.
EOF
