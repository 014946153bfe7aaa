#!/usr/bin/env bash
# Starting in the tray, and ending on SIGTERM, on a real desktop. Runs inside desktop-session:
#   desktop-session --tray sni|none -- Hidden_Start_Test.sh AGENT TRAY_KIND
# The agent talks to its configured site, which does not exist here: nothing in this test needs
# an answer.
set -euo pipefail
agent=${1:?path of fennatrope-agent}
tray=${2:?sni or none}
[[ -n ${DISPLAY:-} ]] || { echo "run me inside desktop-session" >&2; exit 2; }

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/hidden-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
cfg=$XDG_CONFIG_HOME/Fennatrope/cfg.ini
limit=${AGENT_TEST_TIMEOUT:-30}

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    cat "$work/agent.out" 2>/dev/null || true
    desktop-session windows || true
}
ended() { ! kill -0 "$agent_pid" 2>/dev/null; }

"$agent" --hidden >"$work/agent.out" 2>&1 &
agent_pid=$!
track "$agent_pid"

if [[ $tray == none ]]; then
    step "without a notification area --hidden shows the window anyway"
    wait_until "agent window" has_window
else
    step "--hidden starts in the tray: an icon, no window"
    wait_until "tray icon" desktop-session tray-icon fennatrope-agent
    sleep 1
    has_window && fail "a window shows although the agent started hidden"
    step "a click on the icon shows the window"
    read -r x y < <(desktop-session tray-icon fennatrope-agent)
    xdotool mousemove "$x" "$y" click 1
    wait_until "agent window" has_window
fi

step "SIGTERM ends the agent as Exit does, placement saved"
sleep 0.5
kill -TERM "$agent_pid"
wait_until "the end after SIGTERM" ended
wait "$agent_pid" && status=0 || status=$?
((status == 0)) || fail "the agent ended with status $status"
grep -q "^Width=" "$cfg" || fail "no placement was saved"
echo "PASS"
