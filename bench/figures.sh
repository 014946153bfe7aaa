#!/usr/bin/env bash
# Every figure of docs/PERFORMANCE.md, from one run, in its table form:
#
#   bench/figures.sh [BUILD_DIR]          (default BUILD_DIR: build)
#
# Runs fennatrope-bench, then the measurements on a virtual desktop: responsiveness.sh,
# footprint.sh, memory.sh and outside_paint.sh. Those four serve the agent's site on 127.0.0.1:8000; with
# FIGURES_LOCK=FILE each runs under flock on FILE, so that runs of other programs that need the
# port wait for it instead of failing. Their progress goes to standard error; the tables (with
# goal, figure and whether the goal is met) go to standard output. FIGURES_PARTS (default
# "bench responsiveness footprint memory paint") chooses the parts. Exit status 1 when a part failed;
# a goal missed is only shown.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd) || exit 2
parts=${FIGURES_PARTS:-bench responsiveness footprint memory paint}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

has_part() { [[ " $parts " == *" $1 "* ]]; }
# desktop_part SCRIPT: runs bench/SCRIPT on a desktop of its own, under the lock when one is set,
# and prints its tables.
desktop_part() {
    local out=$work/$1.out
    echo "== $1" >&2
    if [[ -n ${FIGURES_LOCK:-} ]]; then
        flock "$FIGURES_LOCK" "$here/$1" "$build" >"$out"
    else
        "$here/$1" "$build" >"$out"
    fi || { echo "figures.sh: $1 failed" >&2; status=1; }
    # The tables follow the script's first empty line.
    sed -n '/^$/,$p' "$out"
}

qt=$(dpkg-query -W -f '${Version}' libqt6core6 2>/dev/null | cut -d+ -f1)
curl=$(dpkg-query -W -f '${Version}' libcurl4 2>/dev/null | cut -d- -f1)
type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
echo "Machine: Debian $(cat /etc/debian_version), $(nproc) cores, CPU \"$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')\", Qt $qt, libcurl $curl, $type build, measured $(date +%F)."

# ---- Benchmarks ---------------------------------------------------------------------------
if has_part bench; then
    echo "== fennatrope-bench" >&2
    if ! "$build/bench/fennatrope-bench" --figures="$work/bench.tsv" >"$work/bench.out"; then
        echo "figures.sh: fennatrope-bench failed" >&2
        status=1
    fi
    cat <<'HEAD'

**Benchmarks** (`build/bench/fennatrope-bench`): the least time of one pass over 20 repetitions
of 0.1 s run in random order, by the clock, except the changed tick: by the CPU time of the whole
process (the loopback site's threads included). "Other" is the ratio by the other clock.

| benchmark | agent | floor | ratio | other | goal | met |
|---|---|---|---|---|---|---|
HEAD
    awk -F '\t' '
        function text(ns) {
            if (ns < 1e4) return sprintf("%.0f ns", ns)
            if (ns < 1e7) return sprintf("%.1f µs", ns / 1e3)
            return sprintf("%.2f ms", ns / 1e6)
        }
        function count(n) { return n >= 1000 ? sprintf("%d,%03d", n / 1000, n % 1000) : n }
        BEGIN {
            what["poll_unchanged_50"] = "unchanged poll, 50 notifications (floor: the same 2 GETs on one kept-alive raw socket)"
            what["tick_unchanged_50"] = "whole tick without the window, feed of 50 + poll (floor: 3 GETs)"
            what["changed_tick"] = "whole changed tick, %s notifications and products, window shown (floor: the 3 GETs on one socket, the notifications reply'"'"'s FNV-1a hash, RapidJSON'"'"'s and pugixml'"'"'s bare parse, the same file written, flushed and renamed)"
            what["fnv1a_hash"] = "`FNV1a_Hash` %s (floor: bare xor-multiply chain)"
            what["notifications_parse"] = "notifications parse, %s (floor: RapidJSON into its Document)"
            what["feed_parse"] = "feed parse, %s (floor: pugixml loading the text)"
            what["read_marks_take"] = "a new feed of %s products measured against what was read (floor: each link and date hashed, the keys sorted)"
            what["read_marks_save"] = "what was read of %s notifications written to its file (floor: the same bytes written, flushed and renamed)"
            what["list_rebuild_10000"] = "notification list rebuilt with 10,000 rows, painted offscreen (floor: `QTreeWidget` filled row by row)"
        }
        {
            split($1, key, "/")
            size = key[2]
            if (key[1] == "fnv1a_hash") size = size >= 1048576 ? size / 1048576 " MiB" : size / 1024 " KiB"
            else if (size != "") size = count(size)
            row = sprintf(what[key[1]], size)
            if (key[1] == "changed_tick") row = row ", by CPU time (" text($2 / key[2]) " per item)"
            unit = key[1] == "fnv1a_hash" ? "× throughput" : "×"
            goal = $7 == "-" ? "–" : $7
            sub(/^<=/, "≤ ", goal); sub(/^>=/, "≥ ", goal)
            met = $8 == "-" ? "–" : $8 == "NO" ? "no" : $8
            printf "| %s | %s | %s | %.2f%s | %.2f%s | %s | %s |\n", row, text($2), text($3), $4, unit, $5, unit, goal, met
        }' "$work/bench.tsv" 2>/dev/null
fi

# ---- On a virtual desktop -----------------------------------------------------------------
has_part responsiveness && desktop_part responsiveness.sh
has_part footprint && desktop_part footprint.sh
has_part memory && desktop_part memory.sh
# The first paint as the X server sees it, beside the painting log's.
has_part paint && desktop_part outside_paint.sh

exit "$status"
