#!/usr/bin/env bash
# Starting in the tray, and ending on SIGTERM, on a real desktop. Runs inside desktop-session:
#   desktop-session --tray sni|none -- Hidden_Start_Test.sh AGENT sni|none
#   desktop-session --tray none -- Hidden_Start_Test.sh AGENT late-sni TRAY_HOST
#   desktop-session --tray none -- Hidden_Start_Test.sh AGENT late-xembed
# The late kinds start a tray once the agent waits for one, as at a login where the agent starts
# before the panel: TRAY_HOST's D-Bus tray (tray_host) or trayer's XEmbed tray.
# The agent talks to its configured site through a proxy on a dead loopback port: nothing in
# this test needs an answer, and no request leaves the machine.
set -euo pipefail
agent=${1:?path of fennatrope-agent}
tray=${2:?sni, none, late-sni or late-xembed}
tray_host=${3:-}
[[ -n ${DISPLAY:-} ]] || { echo "run me inside desktop-session" >&2; exit 2; }
export https_proxy=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/hidden-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
cfg=$XDG_CONFIG_HOME/Fennatrope/cfg.ini
limit=${AGENT_TEST_TIMEOUT:-30}

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    cat "$work"/*.out 2>/dev/null || true
    desktop-session windows || true
}
ended() { ! kill -0 "$agent_pid" 2>/dev/null; }
logged() { grep -q -- "$1" "$work/agent.out"; }
tray_item() { [[ -n $("$tray_host" items 2>/dev/null) ]]; }
# The main window minimized (iconic): on the task bar, not on the screen.
iconic_window() {
    local w props
    for w in $(xdotool search --class fennatrope-agent 2>/dev/null); do
        props=$(xprop -id "$w" _NET_WM_NAME WM_STATE 2>/dev/null) || continue
        [[ $props == *'"Fennatrope agent'* && $props == *'window state: Iconic'* ]] && return 0
    done
    return 1
}
# The tray has the icon, and the window has not shown: the agent did not give up waiting.
in_tray_and_hidden() {
    step "--hidden stays hidden: the icon is in the tray, no window"
    wait_until "$@"
    # On a D-Bus tray the host's bar is there before any icon: the agent's own word counts.
    wait_until "the agent in the notification area" logged "in the notification area"
    sleep 1 # a window shown by mistake has been mapped by then
    ! logged "no notification area came" || fail "the agent gave up waiting for the tray"
    ! has_window || fail "a window shows although the agent started hidden"
}
click_icon() {
    local x y
    read -r x y < <(desktop-session tray-icon fennatrope-agent)
    xdotool mousemove "$x" "$y" click 1
}

"$agent" --hidden --verbose >"$work/agent.out" 2>&1 &
agent_pid=$!
track "$agent_pid"

case $tray in
none)
    shown_after_the_wait
    ;;
sni)
    in_tray_and_hidden "tray icon" desktop-session tray-icon fennatrope-agent
    step "a click on the icon shows the window"
    click_icon
    wait_until "agent window" has_window
    ;;
late-sni | late-xembed)
    wait_until "the wait for a tray" logged "waiting up to"
    if [[ $tray == late-sni ]]; then
        "${tray_host:?path of tray_host}" serve >"$work/tray.out" 2>&1 &
        tray_pid=$!
        track "$tray_pid"
        click_icon() { "$tray_host" activate; }
        in_tray_and_hidden "registered tray item" tray_item
    else
        trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true \
            --transparent false >"$work/trayer.out" 2>&1 &
        tray_pid=$!
        track "$tray_pid"
        in_tray_and_hidden "docked icon" desktop-session tray-icon fennatrope-agent
    fi
    step "a click on the icon shows the window, a second one hides it"
    click_icon
    wait_until "agent window" has_window
    sleep 0.6 # apart from the first click
    click_icon
    wait_until "the window hidden by the icon" has_no_window
    step "the tray ends: the window goes to the task bar"
    kill "$tray_pid"
    wait_until "minimized window" iconic_window
    ;;
*) fail "unknown tray kind $tray" ;;
esac

step "SIGTERM ends the agent as Exit does, placement saved"
sleep 0.5
kill -TERM "$agent_pid"
wait_until "the end after SIGTERM" ended
wait "$agent_pid" && status=0 || status=$?
((status == 0)) || fail "the agent ended with status $status"
grep -q "^Width=" "$cfg" || fail "no placement was saved"
echo "PASS"
