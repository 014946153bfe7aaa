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
