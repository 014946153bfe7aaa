#!/usr/bin/env bash
# The whole agent on a real desktop, as a person uses it. Runs inside desktop-session:
#   desktop-session --tray sni -- Agent_Desktop_Test.sh AGENT TEST_SITE
# The agent runs in debug mode against the test site on 127.0.0.1:8000, with a configuration
# folder of its own. Every wait polls with a generous time-out.
set -euo pipefail
agent=${1:?path of fennatrope-agent}
site=${2:?path of fennatrope-test-site}
[[ -n ${DISPLAY:-} && -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside desktop-session" >&2; exit 2; }

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/agent-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
data=$XDG_CONFIG_HOME/Fennatrope
limit=${AGENT_TEST_TIMEOUT:-40}
user=anna password='s3cret pass'

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    for f in "$work"/*.out; do echo "--- $f:"; cat "$f"; done
    echo "--- windows:"; desktop-session windows || true
    echo "--- cfg.ini:"; cat "$data/cfg.ini" 2>/dev/null || true
}

has_size() {
    local w h
    read -r _ _ _ w h _ <<<"$(windows_of fennatrope-agent | awk '$6 == "NORMAL"')"
    [[ $w == "$1" && $h == "$2" ]]
}
notifications_seen() { dunstctl history | grep -c "$1" || true; }
seen_at_least() { (($(notifications_seen "$1") >= $2)); }
displayed_at_least() { (($(dunstctl count displayed) >= $1)); }
focus_agent() { xdotool windowactivate --sync "$(agent_window)" 2>/dev/null || xdotool windowfocus --sync "$(agent_window)"; }
exit_agent() {
    # File menu, last item: Full_Exit_A, shown in debug mode.
    focus_agent
    xdotool key --delay 150 alt+f Up Return
    local deadline=$((SECONDS + limit))
    while kill -0 "$agent_pid" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the agent did not end after Exit"
        sleep 0.1
    done
    wait "$agent_pid" || fail "the agent ended with an error"
}

step "start the site and the agent, signed out"
start_site
open_agent
[[ ! -e $data/cfg.ini ]] || fail "cfg.ini exists before anyone signed in"

step "sign in with the keyboard"
focus_agent
xdotool type --delay 30 "$user"
xdotool key Tab
xdotool type --delay 30 "$password"
xdotool key Return
wait_until "stored sign-in" grep -q "^Login=$user\$" "$data/cfg.ini"
wait_until "notification file" test -s "$data/${user}_notifications.txt"
grep -q "$password" "$data/cfg.ini" && fail "the password is stored in clear"
[[ $(stat -c %a "$data/cfg.ini") == 600 ]] || fail "cfg.ini is not private"
[[ $(stat -c %a "$data/${user}_notifications.txt") == 600 ]] || fail "the notification file is not private"

step "the balloon reaches the notification service; a click on it hides the window"
# The balloon stays for 3 s: act on it while dunst still shows it.
wait_until "New notification! balloon" displayed_at_least 1
dunstctl action 0
dunstctl close
seen_at_least "New notification!" 1 || fail "the balloon was not 'New notification!'"
wait_until "the window hidden by the balloon click" has_no_window
kill -0 "$agent_pid" || fail "the agent ended on a balloon click"

step "a second start wakes the hidden window and ends at once"
timeout 15 "$agent" Debug >"$work/second.out" 2>&1 || fail "the second copy did not end by itself"
wait_until "the window woken by a second start" has_window

step "Exit saves the placement; a restart restores it"
win=$(agent_window)
xdotool windowsize --sync "$win" 700 500
sleep 0.3
exit_agent
grep -qx "Width=700" "$data/cfg.ini" || fail "Width was not saved"
grep -qx "Height=500" "$data/cfg.ini" || fail "Height was not saved"
open_agent
# The window manager may still be placing the window when it first appears.
wait_until "the window restored as 700x500" has_size 700 500
desktop-session shot agent_signed_in >/dev/null 2>&1 || true

step "with the site stopped, a restart shows the stored list, offline and without a balloon"
exit_agent
kill "$site_pid"
wait "$site_pid" 2>/dev/null || true
before=$(notifications_seen "New notification!")
open_agent
sleep 1
[[ $(notifications_seen "New notification!") == "$before" ]] || fail "a balloon came from the stored copy"
kill -0 "$agent_pid" || fail "the agent ended without its site"
exit_agent

step "the diagnostics of --verbose hold no password, credentials or session cookie"
grep -q 'fennatrope.app: ' "$work/agent.out" || fail "--verbose printed no diagnostics"
for secret in "$password" "$(printf %s "$user:$password" | base64)" sessionid; do
    if grep -qF -- "$secret" "$work/agent.out" "$work/second.out"; then
        fail "the output holds '$secret'"
    fi
done
echo "PASS"
