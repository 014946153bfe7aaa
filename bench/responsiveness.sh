#!/usr/bin/env bash
# Whether the agent's window keeps answering whatever the site does, each figure beside its floor
# measured in the same run:
#
#   bench/responsiveness.sh [BUILD_DIR]          (default BUILD_DIR: build)
#
# Starts a virtual desktop (desktop-session, with a D-Bus tray) and runs inside it, with folders
# of its own (a temporary XDG_CONFIG_HOME and HOME). The test site plays the development server on
# 127.0.0.1:8000 with 1,000 notifications and 1,000 products. Printed:
#   - input latency: the time from a click on the window's File menu to the menu painted, while a
#     sign-in waits for a site that takes 8 s to answer each request, beside the same click with
#     a prompt site (fennatrope-input-latency, RESPONSIVENESS_CLICKS clicks each, 7; median and
#     least). Goal: the slow site's median at most 1.5 times the prompt one's.
#   - first paint of the signed-in agent when the site accepts connections and never answers,
#     beside the first paint with a prompt site (fennatrope-first-paint, RESPONSIVENESS_RUNS
#     starts of each in turn, 11; median and least). Goal: at most 1.2 times.
#   - the longest time a tick holds the event loop, at 1,000, 10,000 and 100,000 notifications
#     and products, beside the tick's own time (fennatrope-tick-probe on this desktop, with its
#     own site in its process; RESPONSIVENESS_TICKS ticks of each kind, 5). Goals: at most 50 ms
#     at 10,000, and at most 5 % of the tick at 100,000.
# Needs the build's fennatrope-agent, fennatrope-test-site and the programs of bench/.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/Desktop_Bench_Lib.sh"
on_desktop "${BASH_SOURCE[0]}" "$@"
bench_programs "$build" agent=app/fennatrope-agent site=tools/fennatrope-test-site \
    first_paint=bench/fennatrope-first-paint input_latency=bench/fennatrope-input-latency \
    tick_probe=bench/fennatrope-tick-probe
clicks=${RESPONSIVENESS_CLICKS:-7}
runs=${RESPONSIVENESS_RUNS:-11}
ticks=${RESPONSIVENESS_TICKS:-5}
slow_ms=8000

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/responsiveness.XXXXXX")
export XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
user=bench password='bench pw'

trap 'stop_site; rm -rf "$work"' EXIT
# A configuration folder of its own for each part.
fresh_home() {
    export XDG_CONFIG_HOME=$work/$1/config HOME=$work/$1/home
    mkdir -p "$HOME"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# ---- Input latency ------------------------------------------------------------------------
declare -A click_median click_least
for kind in prompt slow; do
    echo "== input latency: $clicks clicks on the menu while signing in, $kind site" >&2
    delay=0
    [[ $kind == slow ]] && delay=$slow_ms
    fresh_home "clicks-$kind"
    start_site --notifications 1000 --products 1000 --delay-ms "$delay"
    "$input_latency" --user "$user" --password "$password" --clicks "$clicks" -- "$agent" Debug \
        >"$work/clicks-$kind.out" 2>&1 || fail "the $kind clicks failed"
    sed 's/^/   /' "$work/clicks-$kind.out" | grep click >&2 || true
    line=$(grep '^median=' "$work/clicks-$kind.out")
    click_median[$kind]=$(sed 's/.*median=\([0-9.]*\).*/\1/' <<<"$line")
    click_least[$kind]=$(sed 's/.*least=\([0-9.]*\).*/\1/' <<<"$line")
done

# ---- First paint ----------------------------------------------------------------------------
echo "== first paint: signing in once through the login panel" >&2
fresh_home paint
data=$XDG_CONFIG_HOME/Fennatrope
start_site --notifications 1000 --products 1000
"$input_latency" --user "$user" --password "$password" --clicks 1 -- "$agent" Debug \
    >"$work/sign-in.out" 2>&1 || fail "the sign-in failed"
wait_until "stored sign-in" 30 grep -q "^Login=$user" "$data/cfg.ini"
echo "== first paint: $runs starts with each site, in turn, after one of each to warm the caches" >&2
for ((i = 0; i <= runs; i++)); do
    line=""
    for kind in prompt silent; do
        # SIGUSR1 makes the site accept and read requests without answering; SIGUSR2 ends that.
        if [[ $kind == silent ]]; then kill -USR1 "$site_pid"; else kill -USR2 "$site_pid"; fi
        sleep 0.2
        ms=$("$first_paint" --match TFennatropeAgentMain_Form -- "$agent" Debug) ||
            fail "$kind: no painted window"
        ((i == 0)) || echo "$ms" >>"$work/paint.$kind"
        line+=" $kind $ms ms"
    done
    ((i == 0)) || echo "   start $i:$line" >&2
done
kill -USR2 "$site_pid"
stop_site
declare -A paint_median paint_least
for kind in prompt silent; do
    paint_median[$kind]=$(median <"$work/paint.$kind")
    paint_least[$kind]=$(least <"$work/paint.$kind")
done

# ---- Ticks ----------------------------------------------------------------------------------
echo "== the event loop during ticks: $ticks ticks of each kind at 1,000, 10,000 and 100,000" >&2
fresh_home ticks
QT_QPA_PLATFORM=xcb "$tick_probe" --ticks "$ticks" >"$work/ticks.out" 2>"$work/ticks.err" ||
    fail "the tick probe failed: $(cat "$work/ticks.err")"
sed 's/^/   /' "$work/ticks.out" >&2
# A row: items, then tick least, tick median, tick CPU, held least, held median (each a number
# and "ms"), the share of the tick ("N%") and the idle floor.
held_10k=$(awk '$1 == 10000 { print $8 }' "$work/ticks.out")
share_100k=$(awk '$1 == 100000 { sub(/%/, "", $12); print $12 }' "$work/ticks.out")

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')
cat <<EOF

Responsiveness: fennatrope-agent Debug on a virtual desktop; $(nproc) cores, $cpu
| figure | agent | floor | ratio | goal | met |
|---|---|---|---|---|---|
| click on the menu to the menu painted, during a sign-in with a site taking $((slow_ms / 1000)) s per request (floor: the same click with a prompt site), median of $clicks (least) | ${click_median[slow]} ms (${click_least[slow]} ms) | ${click_median[prompt]} ms (${click_least[prompt]} ms) | $(ratio "${click_median[slow]}" "${click_median[prompt]}")x | at most 1.5x | $(yes_no "${click_median[slow]} <= 1.5 * ${click_median[prompt]}") |
| first paint, signed in, site silent (floor: site prompt), median of $runs (least) | ${paint_median[silent]} ms (${paint_least[silent]} ms) | ${paint_median[prompt]} ms (${paint_least[prompt]} ms) | $(ratio "${paint_median[silent]}" "${paint_median[prompt]}")x | at most 1.2x | $(yes_no "${paint_median[silent]} <= 1.2 * ${paint_median[prompt]}") |
| longest hold of the event loop during a tick at 10,000 items (least of $ticks) | ${held_10k} ms | - | - | at most 50 ms | $(yes_no "${held_10k} <= 50") |
| the same at 100,000 items, as a share of the tick's time | ${share_100k} % | - | - | at most 5 % | $(yes_no "${share_100k} <= 5") |

Ticks (fennatrope-tick-probe on this desktop; the idle floor is the longest gap of the probe's
timer over an idle second):
$(cat "$work/ticks.out")
The click time runs from the start of the xdotool that clicks, so the tool's own start is in both
figures.
EOF
