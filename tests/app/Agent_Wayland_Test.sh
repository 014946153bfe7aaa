#!/usr/bin/env bash
# The whole agent as a native Wayland client. Runs inside Wayland_Session.sh:
#   Wayland_Session.sh ... -- Agent_Wayland_Test.sh tray AGENT TEST_SITE TRAY_HOST STORE_USER
#   Wayland_Session.sh --no-tray ... -- Agent_Wayland_Test.sh no-tray AGENT TEST_SITE TRAY_HOST STORE_USER
# The agent runs in debug mode against the test site on 127.0.0.1:8000, with a configuration
# folder of its own. Headless weston has no input devices: the user is stored beforehand
# (STORE_USER), the tray host clicks the icon and the menu as a tray would, the notification
# service clicks the balloon, and the compositor's scene graph tells whether the window is
# shown and how large it is. Every wait polls with a generous time-out.
set -euo pipefail
mode=${1:?tray or no-tray}
agent=${2:?path of fennatrope-agent}
site=${3:?path of fennatrope-test-site}
tray_host=${4:?path of tray_host}
store_user=${5:?path of store_user}
[[ -n ${WAYLAND_DISPLAY:-} && -n ${WAYLAND_SESSION_DIR:-} && -z ${DISPLAY:-} ]] ||
    { echo "run me inside Wayland_Session.sh" >&2; exit 2; }

work=$(mktemp -d "$XDG_RUNTIME_DIR/agent-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
data=$XDG_CONFIG_HOME/Fennatrope
limit=${AGENT_TEST_TIMEOUT:-40}
user=anna password='s3cret pass'
notify_out=$WAYLAND_SESSION_DIR/notify.out
section=TFennatropeAgentMain_Form

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    for f in "$work"/*.out "$notify_out" "$WAYLAND_SESSION_DIR/tray.out"; do
        echo "--- $f:"; cat "$f" || true
    done
    echo "--- windows:"; "$WAYLAND_SESSION" windows || true
    echo "--- cfg.ini:"; cat "$data/cfg.ini" 2>/dev/null || true
}

# The agent's window as the compositor shows it: "X Y W H" (Qt draws the frame, inside W H).
agent_window() { "$WAYLAND_SESSION" windows | awk '$5 == "fennatrope-agent" { print $1, $2, $3, $4; exit }'; }
has_window() { [[ -n $(agent_window) ]]; }
has_no_window() { [[ -z $(agent_window) ]]; }
window_size() { local w h; read -r _ _ w h <<<"$(agent_window)"; echo "$w $h"; }
logged() { grep -q -- "$1" "$work/agent.out"; }
# notify_server prints "summary ID TEXT" and "body ID TEXT" for every notification: the id of the
# last one that says TEXT.
notification_id() {
    awk -v text="$1" '($1 == "summary" || $1 == "body") && substr($0, length($1 $2) + 3) == text { id = $2 }
                      END { if (id) print id }' "$notify_out"
}
has_notification() { [[ -n $(notification_id "$1") ]]; }
ini_key() { sed -n "/^\[$section\]/,/^\[/s/^$1=//p" "$data/cfg.ini"; }
# A placement section with exactly these lines, the stored user untouched.
store_placement() {
    { sed "/^\[$section\]/,\$d" "$data/cfg.ini"; echo "[$section]"; printf '%s\n' "$@"; } >"$work/cfg.new"
    mv "$work/cfg.new" "$data/cfg.ini"
}
wait_agent_end() {
    local deadline=$((SECONDS + limit))
    while kill -0 "$agent_pid" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the agent did not end after $1"
        sleep 0.1
    done
    wait "$agent_pid" || fail "the agent ended with an error after $1"
}
# Two clicks on the icon closer than the double-click time count as one.
pause_between_clicks() { sleep 0.6; }

step "start the site; the agent signs in as the stored user"
start_site
printf '%s\n' "$password" | "$store_user" "$user" >/dev/null
store_placement Top=120 Left=130 Width=700 Height=500 Maximized=0
open_agent
logged 'fennatrope.app: platform "wayland"' || fail "the agent is not a Wayland client"
wait_until "notification file" test -s "$data/${user}_notifications.txt"
wait_until "the notifications in the log" logged 'webapi/notifications/?format=json: status 200'
wait_until "the product feed in the log" logged 'latest_product/feed/: status 200'
[[ $(ini_key Width) == 700 ]] || fail "the stored placement was changed at start"

step "the balloon reaches the notification service"
wait_until "New notification! balloon" has_notification "New notification!"
if [[ $mode == tray ]]; then
    [[ -n $("$tray_host" items) ]] || fail "no tray icon registered"

    step "a click on the balloon hides the window; a click on the icon shows it"
    echo "invoke $(notification_id "New notification!") default" >"$WAYLAND_SESSION_DIR/notify.in"
    wait_until "the window hidden by the balloon click" has_no_window
    kill -0 "$agent_pid" || fail "the agent ended on a balloon click"
    "$tray_host" activate || fail "the tray icon did not answer"
    wait_until "the window shown by the icon" has_window
    pause_between_clicks
    "$tray_host" activate
    wait_until "the window hidden by the icon" has_no_window

    step "a second start wakes the hidden window and ends at once"
    XDG_ACTIVATION_TOKEN=wayland-test-token timeout 15 "$agent" Debug --verbose \
        >"$work/second.out" 2>&1 || fail "the second copy did not end by itself"
    wait_until "the window woken by a second start" has_window
    logged "woken by a second start with an activation token" ||
        fail "the activation token did not reach the first copy"

    step "Exit in the tray menu saves the size and keeps the stored position"
    size_700=$(window_size)
    "$tray_host" menu Exit || fail "the tray menu has no Exit"
    wait_agent_end "Exit"
    [[ $(ini_key Width) == 700 && $(ini_key Height) == 500 ]] || fail "the size was not kept"
    [[ $(ini_key Top) == 120 && $(ini_key Left) == 130 ]] || fail "the stored position was replaced"

    step "a restart restores the stored size"
    store_placement Top=120 Left=130 Width=640 Height=480 Maximized=0
    open_agent
    read -r w700 h700 <<<"$size_700"
    read -r w640 h640 <<<"$(window_size)"
    # Both windows carry the same frame, so they differ by exactly the stored sizes' difference.
    ((w700 - w640 == 60 && h700 - h640 == 20)) ||
        fail "the window is ${w640}x${h640} after ${w700}x${h700}: the stored size was not restored"
else
    step "without a tray a click on the balloon minimizes the window; a second start restores it"
    echo "invoke $(notification_id "New notification!") default" >"$WAYLAND_SESSION_DIR/notify.in"
    wait_until "the window minimized by the balloon click" has_no_window
    timeout 15 "$agent" Debug >"$work/second.out" 2>&1 || fail "the second copy did not end by itself"
    wait_until "the window restored by a second start" has_window
fi
if [[ -n ${WAYLAND_SESSION_SHOTS:-} ]]; then
    "$WAYLAND_SESSION" shot "agent_wayland_$mode" || true
fi

step "SIGTERM, as the end of the session sends it, ends the agent as Exit does"
# Only Exit writes the placement: without it in the file, its return shows that Exit ran.
store_placement
kill -TERM "$agent_pid"
wait_agent_end "SIGTERM"
logged "ending on signal 15" || fail "SIGTERM did not reach the event loop"
[[ -n $(ini_key Width) && -n $(ini_key Maximized) ]] || fail "SIGTERM ended the agent without saving"
[[ -z $(ini_key Top) ]] || fail "a position was saved on Wayland"
grep -q "^Login=$user\$" "$data/cfg.ini" || fail "the stored user is gone"

step "the diagnostics hold no warning, password, credentials or session cookie"
if grep -E 'warning|critical' "$work/agent.out"; then fail "the agent warned"; fi
for secret in "$password" "$(printf %s "$user:$password" | base64)" sessionid; do
    if grep -qF -- "$secret" "$work"/*.out; then
        fail "the output holds '$secret'"
    fi
done
echo "PASS"
