#!/usr/bin/env bash
# One refresh that brings a new product, a new notification and the way back online, as the
# desktop's notification service sees it. Runs inside Wayland_Session.sh:
#   Wayland_Session.sh ... -- News_Wayland_Test.sh AGENT TEST_SITE TRAY_HOST STORE_USER
# The agent runs in debug mode against the test site on 127.0.0.1:8000, with a configuration
# folder of its own; the tray host picks Refresh now from the tray menu, and the session's
# notification service reports every notification with the id the agent's request gave it (a
# request that replaces one keeps its id). Every wait polls with a generous time-out.
set -euo pipefail
agent=${1:?path of fennatrope-agent}
site=${2:?path of fennatrope-test-site}
tray_host=${3:?path of tray_host}
store_user=${4:?path of store_user}
[[ -n ${WAYLAND_DISPLAY:-} && -n ${WAYLAND_SESSION_DIR:-} ]] ||
    { echo "run me inside Wayland_Session.sh" >&2; exit 2; }

work=$(mktemp -d "$XDG_RUNTIME_DIR/news-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
data=$XDG_CONFIG_HOME/Fennatrope
limit=${AGENT_TEST_TIMEOUT:-40}
user=anna password='s3cret pass'
notify_out=$WAYLAND_SESSION_DIR/notify.out

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    for f in "$work"/*.out "$notify_out"; do echo "--- $f:"; cat "$f" || true; done
    echo "--- cfg.ini:"; cat "$data/cfg.ini" 2>/dev/null || true
}

# The notifications so far, one line each: "ID SUMMARY", in the order they came.
summaries() { sed -n 's/^summary //p' "$notify_out"; }
count_is() { [[ $(summaries | wc -l) == "$1" ]]; }
# id_of SUMMARY: the id of the last notification with SUMMARY.
id_of() { summaries | awk -v s="$1" '{ id = $1; sub(/^[0-9]+ /, "") } $0 == s { print id }' | tail -n 1; }
body_of() { sed -n "s/^body $1 //p" "$notify_out" | tail -n 1; }
has_tray_icon() { [[ -n $("$tray_host" items) ]]; }
agent_ended() { ! kill -0 "$agent_pid" 2>/dev/null; }
refresh_now() { "$tray_host" menu "Refresh now" || fail "the tray menu has no Refresh now"; }

step "the stored user signs in; the notifications stay until dismissed"
start_site
printf '%s\n' "$password" | "$store_user" "$user" >/dev/null
printf '[Options]\nNotification_Time=0\n' >>"$data/cfg.ini"
start_agent
wait_until "New notification! at start" count_is 1
first=$(id_of "New notification!")
[[ -n $first ]] || fail "the first notification is not New notification!"
wait_until "the tray icon" has_tray_icon

step "the site goes away: Refresh now brings Offline"
kill "$site_pid"
wait "$site_pid" 2>/dev/null || true
refresh_now
wait_until "Offline" count_is 2
offline=$(id_of Offline)
[[ -n $offline && $offline != "$first" ]] || fail "Offline replaced New notification!"

step "back with a new product and a new notification: one refresh, three notifications"
start_site --notifications 4 --products 5
refresh_now
wait_until "three more notifications" count_is 5
summaries | tail -n 3 | cut -d ' ' -f 2- >"$work/last.out"
diff -u - "$work/last.out" <<'EOF' >&2 || fail "not the three news of the refresh"
New data!
Online
New notification!
EOF
data_id=$(id_of "New data!")
[[ $(id_of Online) == "$offline" ]] || fail "Online did not take the place of Offline"
[[ $(id_of "New notification!") == "$first" ]] || fail "New notification! did not replace its own"
[[ $data_id != "$first" && $data_id != "$offline" ]] || fail "New data! replaced another topic's notification"
[[ $(body_of "$data_id") == "Product 5" ]] || fail "New data! says '$(body_of "$data_id")'"
[[ $(body_of "$first") == "sender4: Message 4 (0): your product was reviewed" ]] ||
    fail "New notification! says '$(body_of "$first")'"
if grep -E '^expires [0-9]+ [1-9]' "$notify_out"; then fail "a notification expires by itself"; fi

step "Exit from the tray menu"
"$tray_host" menu Exit || fail "the tray menu has no Exit"
wait_until "the end of the agent" agent_ended
wait "$agent_pid" || fail "the agent ended with an error"
echo "PASS"
