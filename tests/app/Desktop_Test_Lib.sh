# The helpers every desktop test script shares; sourced once the script has set work (its
# temporary folder) and limit (its longest wait, in seconds). A script defines
# report_failure() to print what explains its failure, and may define while_waiting() to give
# up a wait early (with fail) when what it waits on can no longer happen.
# shellcheck shell=bash

step() { echo "-- $*"; }
fail() {
    echo "FAIL: $*" >&2
    if declare -F report_failure >/dev/null; then report_failure >&2 || true; fi
    exit 1
}
# wait_within WHAT SECONDS COMMAND...: polls COMMAND until it succeeds.
wait_within() {
    local what=$1 within=$2 deadline=$((SECONDS + $2)); shift 2
    until "$@" >/dev/null 2>&1; do
        if declare -F while_waiting >/dev/null; then while_waiting "$what"; fi
        ((SECONDS < deadline)) || fail "no $what within $within s"
        sleep 0.1
    done
}
# wait_until WHAT COMMAND...: the same, within the script's limit.
wait_until() {
    local what=$1; shift
    wait_within "$what" "$limit" "$@"
}
# Every background process started with track PID ends with the script.
pids=()
track() { pids+=("$@"); }
stop_all() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_all EXIT

# The whole-agent scripts set site, agent, user and password.
# start_site [ARGUMENT...]: the test site on 127.0.0.1:8000, the agent's development server, with
# the user, 3 notifications and 4 products; it is listening on return.
start_site() {
    "$site" --port 8000 --user "$user:$password" --notifications 3 --products 4 "$@" \
        >"$work/site.out" 2>&1 &
    site_pid=$!
    track "$site_pid"
    wait_until "test site" grep -q listening "$work/site.out"
}
# start_agent [ARGUMENT...]: the agent in debug mode with its diagnostics on; does not wait.
start_agent() {
    "$agent" Debug --verbose "$@" >>"$work/agent.out" 2>&1 &
    agent_pid=$!
    track "$agent_pid"
}
# shown_after_the_wait: the agent, started with --hidden where no notification area comes,
# shows its window once it has stopped waiting for one.
shown_after_the_wait() {
    step "without a notification area --hidden waits for one, then shows the window"
    wait_until "agent window" has_window
    grep -q "no notification area came" "$work/agent.out" ||
        fail "the window showed without waiting for a tray"
}
# open_agent: the same, and waits for its window (has_window, which a script may redefine).
open_agent() {
    start_agent
    wait_until "agent window" has_window
}

# windows_of CLASS: desktop-session's list of the visible windows of CLASS. A window that goes
# away while xdotool looks stops its search with an X error and an empty list; the list is then
# read again.
windows_of() {
    local out try
    for try in 1 2 3; do
        out=$(desktop-session windows "$1" 2>"$work/windows.err") || true
        grep -q '^X Error' "$work/windows.err" || break
        sleep 0.05
    done
    [[ -z $out ]] || printf '%s\n' "$out"
}
# The agent's main window on the X11 desktop (not its dialogs or menus), by its id.
agent_window() {
    windows_of fennatrope-agent |
        awk '$6 == "NORMAL" && $7 == "Fennatrope" && $8 == "agent" { print $1; exit }'
}
has_window() { [[ -n $(agent_window) ]]; }
has_no_window() { [[ -z $(agent_window) ]]; }
