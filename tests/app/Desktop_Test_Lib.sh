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

# The agent's main window on the X11 desktop (not its dialogs or menus), by its id.
agent_window() {
    desktop-session windows fennatrope-agent |
        awk '$6 == "NORMAL" && $7 == "Fennatrope" && $8 == "agent" { print $1; exit }'
}
has_window() { [[ -n $(agent_window) ]]; }
has_no_window() { [[ -z $(agent_window) ]]; }
