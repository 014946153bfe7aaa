# The helpers of the benchmark scripts that measure on a virtual desktop; sourced after they
# set work (their temporary folder).
# shellcheck shell=bash

# in_desktop SCRIPT ARGUMENT...: unless the first ARGUMENT is --inside (the script already runs
# on the desktop), runs SCRIPT --inside ARGUMENT... inside desktop-session with a D-Bus tray, in
# place of this shell.
in_desktop() {
    local script=$1; shift
    [[ ${1:-} == --inside ]] && return 0
    local session=${DESKTOP_SESSION_PROGRAM:-} candidate
    for candidate in "$(command -v desktop-session || true)" \
                     "$(dirname "$script")/../../shared/desktop/desktop-session" \
                     /work/shared/desktop/desktop-session; do
        [[ -z $session && -n $candidate && -x $candidate ]] && session=$candidate
    done
    [[ -n $session ]] || {
        echo "$(basename "$script"): desktop-session not found (set DESKTOP_SESSION_PROGRAM)" >&2
        exit 2
    }
    PATH="$(dirname "$session"):$PATH"
    export PATH
    exec "$session" --tray sni -- "$script" --inside "$@"
}

# on_desktop SCRIPT ARGUMENT...: in_desktop, then sets build to the build folder the first
# ARGUMENT names (default: build beside the bench folder).
on_desktop() {
    local script=$1
    shift
    in_desktop "$script" "$@"
    build=$(cd "${2:-$(dirname "$script")/../build}" && pwd)
}

# private_folders NAME: the run's temporary folder ($work) with the home and XDG folders inside
# it, so that nothing of the run reaches the real home folder; data is the agent's data folder,
# user and password the pair the site knows.
private_folders() {
    work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/$1.XXXXXX")
    export XDG_CONFIG_HOME=$work/config HOME=$work/home XDG_CACHE_HOME=$work/cache
    export XDG_DATA_HOME=$work/data
    mkdir -p "$HOME"
    data=$XDG_CONFIG_HOME/Fennatrope
    user=bench password='bench pw'
}

fail() {
    echo "$(basename "$0"): $*" >&2
    for f in "$work"/*.out; do [[ -e $f ]] && { echo "--- $f" >&2; tail -20 "$f" >&2; }; done
    exit 1
}
# wait_until WHAT SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_until() {
    local what=$1 limit=$2 deadline=$((SECONDS + $2))
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "no $what within $limit s"
        sleep 0.1
    done
}
# The agent in debug mode needs port 8000; a test run elsewhere may hold it for a while.
port_free() { ! (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; }
wait_for_port_8000() {
    port_free && return 0
    echo "waiting for 127.0.0.1:8000 to be free ..." >&2
    wait_until "free port 8000" 600 port_free
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
least() { sort -n | head -1; }
yes_no() { if awk "BEGIN { exit !($1) }"; then echo yes; else echo NO; fi; }

# bench_programs BUILD_DIR NAME=PATH...: sets each NAME to BUILD_DIR/PATH, after checking that it
# is built.
bench_programs() {
    local build=$1 pair name path
    shift
    for pair in "$@"; do
        name=${pair%%=*} path=$build/${pair#*=}
        [[ -x $path ]] || { echo "$(basename "$0"): $path is missing; build the project first" >&2; exit 2; }
        printf -v "$name" '%s' "$path"
    done
}
# The agent's main window: its X window id.
agent_window() { desktop-session windows fennatrope-agent | awk '$6 == "NORMAL" { print $1; exit }'; }
has_agent_window() { [[ -n $(agent_window) ]]; }
focus_agent() {
    xdotool windowactivate --sync "$(agent_window)" 2>/dev/null ||
        xdotool windowfocus --sync "$(agent_window)"
}
# sign_in USER PASSWORD: types the pair into the login panel of the agent's window and presses
# Return.
sign_in() {
    focus_agent
    xdotool type --delay 20 "$1"
    xdotool key Tab
    xdotool type --delay 20 "$2"
    xdotool key Return
}
# Resident, private dirty and private clean memory of a process, KiB.
memory_of() {
    awk '$1 == "Rss:" { r = $2 } $1 == "Private_Dirty:" { d = $2 } $1 == "Private_Clean:" { c = $2 }
         END { print r, d, c }' "/proc/$1/smaps_rollup"
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
# start_site ARGUMENT...: (re)starts the test site ($site) on 127.0.0.1:8000 for $user with the
# arguments given; stop_site ends it.
site_pid=
stop_site() {
    if [[ -n $site_pid ]]; then
        kill "$site_pid" 2>/dev/null || true
        wait "$site_pid" 2>/dev/null || true
    fi
    site_pid=
}
start_site() {
    stop_site
    wait_for_port_8000
    # Emptied first: the last site's "listening" must not stand for this one's.
    : >"$work/site.out"
    "$site" --port 8000 --user "$user:$password" "$@" >"$work/site.out" 2>&1 &
    site_pid=$!
    wait_until "test site" 60 grep -q listening "$work/site.out"
}
thousands() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
