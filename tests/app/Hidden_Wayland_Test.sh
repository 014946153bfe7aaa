#!/usr/bin/env bash
# Starting in the tray as a native Wayland client, with a tray that comes late or never. Runs
# inside Wayland_Session.sh without its tray:
#   Wayland_Session.sh --no-tray ... -- Hidden_Wayland_Test.sh late|none AGENT TRAY_HOST
# "late" starts the D-Bus tray's watcher first and its host once the agent waits for one, as KDE
# does at login (the watcher comes with the session, the panel later). The agent talks to its
# configured site through a proxy on a dead loopback port: nothing here needs an answer.
set -euo pipefail
mode=${1:?late or none}
agent=${2:?path of fennatrope-agent}
tray_host=${3:?path of tray_host}
[[ -n ${WAYLAND_DISPLAY:-} && -n ${WAYLAND_SESSION:-} && -z ${DISPLAY:-} ]] ||
    { echo "run me inside Wayland_Session.sh" >&2; exit 2; }
export https_proxy=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9

work=$(mktemp -d "$XDG_RUNTIME_DIR/hidden-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
limit=${AGENT_TEST_TIMEOUT:-30}

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    for f in "$work"/*.out; do echo "--- $f:"; cat "$f" || true; done
    echo "--- windows:"; "$WAYLAND_SESSION" windows || true
}
has_window() { "$WAYLAND_SESSION" windows | awk '$5 == "fennatrope-agent" { found = 1 } END { exit !found }'; }
has_no_window() { ! has_window; }
logged() { grep -q -- "$1" "$work/agent.out"; }
ended() { ! kill -0 "$agent_pid" 2>/dev/null; }
ready() { grep -qx ready "$work/$1.out"; }
tray_item() { [[ -n $("$tray_host" items 2>/dev/null) ]]; }

if [[ $mode == late ]]; then
    "$tray_host" serve --no-host >"$work/watcher.out" 2>&1 &
    track $!
    wait_until "the tray's watcher" ready watcher
fi
"$agent" --hidden --verbose >"$work/agent.out" 2>&1 &
agent_pid=$!
track "$agent_pid"

case $mode in
none)
    shown_after_the_wait
    ;;
late)
    wait_until "the wait for a tray" logged "waiting up to"
    "$tray_host" host >"$work/host.out" 2>&1 &
    host_pid=$!
    track "$host_pid"
    step "the tray's host registers: the icon is in the tray, no window"
    wait_until "registered tray item" tray_item
    sleep 1 # a window shown by mistake has been mapped by then
    ! logged "no notification area came" || fail "the agent gave up waiting for the tray"
    has_no_window || fail "a window shows although the agent started hidden"

    step "a click on the icon shows the window, a second one hides it"
    "$tray_host" activate || fail "the tray icon did not answer"
    wait_until "agent window" has_window
    sleep 0.6 # apart from the first click
    "$tray_host" activate
    wait_until "the window hidden by the icon" has_no_window

    step "the tray's host ends: the window comes back"
    kill "$host_pid"
    wait_until "agent window" has_window
    ;;
*) fail "unknown mode $mode" ;;
esac

step "SIGTERM ends the agent"
kill -TERM "$agent_pid"
wait_until "the end after SIGTERM" ended
wait "$agent_pid" || fail "the agent ended with status $?"
if grep -E 'warning|critical' "$work/agent.out"; then fail "the agent warned"; fi
echo "PASS"
