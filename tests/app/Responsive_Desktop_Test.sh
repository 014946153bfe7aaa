#!/usr/bin/env bash
# The agent answers and can be ended whatever its site does, on a real desktop. Runs inside
# desktop-session, one scenario at a time:
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh queue       AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh exit-wait   AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh silent      AGENT TEST_SITE
#   desktop-session --tray none   -- Responsive_Desktop_Test.sh no-tray     AGENT TEST_SITE
#   desktop-session --tray xembed -- Responsive_Desktop_Test.sh start-exit  AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh placement   AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh sigterm     AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh status      AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh way-out     AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh relogin     AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh keyboard-login AGENT TEST_SITE
#   desktop-session --tray sni    -- Responsive_Desktop_Test.sh menu-keys   AGENT TEST_SITE
# The agent runs in debug mode against the test site on 127.0.0.1:8000, with a configuration
# folder of its own. The site is made silent (it reads requests and answers none) while the
# agent is watched, and speaks again afterwards: a window that answers only once the site does
# would be seen waiting, however fast or slow the machine. Every wait polls with a time-out.
set -euo pipefail
scenario=${1:?scenario}
agent=${2:?path of fennatrope-agent}
site=${3:?path of fennatrope-test-site}
[[ -n ${DISPLAY:-} && -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside desktop-session" >&2; exit 2; }

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/responsive-test.XXXXXX")
export XDG_CONFIG_HOME=$work/config
data=$XDG_CONFIG_HOME/Fennatrope
cfg=$data/cfg.ini
# Waits that only make a slow machine slower.
limit=${AGENT_TEST_TIMEOUT:-40}
# What a person expects at once (a window, a menu, the end after Exit): generous for a loaded
# machine, and still well inside the 30 s the agent gives a silent site before it gives up on a
# request, so a window that waited for the site could not pass.
promptly=${AGENT_TEST_PROMPTLY:-5}
user=anna password='s3cret pass'

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    for f in "$work"/*.out; do echo "--- $f:"; cat "$f"; done
    echo "--- windows:"; desktop-session windows || true
    echo "--- cfg.ini:"; cat "$cfg" 2>/dev/null || true
    desktop-session shot "responsive-$scenario-failed" >/dev/null 2>&1 || true
}

# ---- the site ----
# restart_site [ARGUMENT...]: the site ends, and starts again as start_site does.
restart_site() {
    kill "$site_pid"
    wait "$site_pid" 2>/dev/null || true
    start_site "$@"
}
site_says() { (($(grep -c "^fennatrope-test-site: $1\$" "$work/site.out" || true) >= $2)); }
# The site holds every request from now on.
silence_site() {
    local n
    n=$(grep -c '^fennatrope-test-site: silent$' "$work/site.out" || true)
    kill -USR1 "$site_pid"
    wait_within "silent site" "$limit" site_says silent $((n + 1))
}
# The site answers what it held, and every request from now on.
release_site() {
    local n
    n=$(grep -c '^fennatrope-test-site: speaking$' "$work/site.out" || true)
    kill -USR2 "$site_pid"
    wait_within "speaking site" "$limit" site_says speaking $((n + 1))
}

# ---- the agent ----
# Menus and dialogs are found as windows that were not on the screen before: a menu's window
# is not always typed as one, and it is hidden, not destroyed, when it closes.
window_ids() { windows_of "$1" | awk '{ print $1 }' | sort; }
# has_new_window CLASS IDS: a window of CLASS that is not one of IDS is on the screen.
has_new_window() { [[ -n $(comm -13 <(echo "$2") <(window_ids "$1")) ]]; }
has_no_new_window() { ! has_new_window "$@"; }
# open_window WHAT KEY...: presses the keys in the agent's window; a new window of it appears.
open_window() {
    local what=$1 before
    shift
    before=$(window_ids fennatrope-agent)
    focus_agent
    xdotool key "$@"
    wait_within "$what" "$promptly" has_new_window fennatrope-agent "$before"
}
tray_icon_position() {
    if [[ ${DESKTOP_SESSION_TRAY:-} == sni ]]; then
        # The agent's is the bar's only icon, a square at its start. Measured on the bar itself:
        # the host's tooltip, up while the pointer rests on the icon, is a window of its own.
        windows_of gtk-sni-tray-standalone |
            awk '$6 == "DOCK" { print $2 + int($5 / 2), $3 + int($5 / 2); exit }'
    else
        desktop-session tray-icon fennatrope-agent
    fi
}
focus_agent() { xdotool windowactivate --sync "$(agent_window)" 2>/dev/null || xdotool windowfocus --sync "$(agent_window)"; }
agent_ended() { ! kill -0 "$agent_pid" 2>/dev/null; }
# The agent's own account of its exchanges: a request has started and has not ended.
request_in_flight() {
    local started ended
    started=$(grep -c 'fennatrope\.http: GET ' "$work/agent.out" || true)
    ended=$(grep -cE 'fennatrope\.http: [a-z]+://[^ ]+: (status|failed).*, [0-9]+ ms$' "$work/agent.out" || true)
    ((started > ended))
}
requested() { grep -q "fennatrope\.http: GET .*$1" "$work/agent.out"; }
# The request went unanswered to the end: Exit came while it waited.
abandoned() { grep -qE "fennatrope\.http: [^ ]*$1[^ ]*: failed: abandoned" "$work/agent.out"; }
# What the agent's D-Bus tray item shows: its tooltip, and a digest of its icon's pixels. The
# agent's is the only item on the session's tray.
sni_property() {
    local item
    item=$(gdbus call --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | grep -o "'[^']*'" | head -n 1 |
        tr -d "'")
    [[ -n $item ]] || return 1
    gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
# tooltip_says TEXT...: the tooltip holds every TEXT.
tooltip_says() {
    local tip text
    tip=$(sni_property ToolTip) || return 1
    for text; do [[ $tip == *"$text"* ]] || return 1; done
}
icon_digest() { sni_property IconPixmap | md5sum | cut -d ' ' -f 1; }
icon_is() { [[ $(icon_digest) == "$1" ]]; }
# The status line's text, as the agent reports it with --verbose.
status_says() { grep -qE "fennatrope\.app: status: $1" "$work/agent.out"; }
feed_requests() { grep -c 'fennatrope\.http: GET .*latest_product/feed' "$work/agent.out" || true; }
# expect_end HOW: the agent ends within the promise, with status 0.
expect_end() {
    wait_within "end of the agent after $1" "$promptly" agent_ended
    wait "$agent_pid" || fail "the agent ended with an error after $1"
}
type_sign_in() {
    focus_agent
    xdotool type --delay 30 "$user"
    xdotool key Tab
    xdotool type --delay 30 "$password"
    xdotool key Return
}
signed_in() { grep -qx "Login=$user" "$cfg"; }
signed_out() { [[ -e $cfg ]] && ! grep -q '^Login=' "$cfg"; }
# Exit, the last item of the tray menu, through the tray's own menu: drawn by the D-Bus tray's
# host, or by the agent on an XEmbed tray.
tray_exit() {
    local x y before class=fennatrope-agent
    [[ ${DESKTOP_SESSION_TRAY:-} == sni ]] && class=gtk-sni-tray-standalone
    read -r x y < <(tray_icon_position)
    before=$(window_ids $class)
    xdotool mousemove "$x" "$y" click 3
    wait_within "tray menu" "$promptly" has_new_window $class "$before"
    xdotool key Up Return mousemove 512 700
}
tray_click() {
    local x y
    read -r x y < <(tray_icon_position)
    xdotool mousemove "$x" "$y" click 1 mousemove 512 700
}
# File > Full_Exit_A, the last item of the File menu in debug mode.
file_exit() {
    open_window "File menu" alt+f
    xdotool key Up Return
}
# File > Logout, answered Yes. The menu opens on Minimize; Refresh now and Logout follow.
file_logout() {
    local before with_menu
    before=$(window_ids fennatrope-agent)
    open_window "File menu" alt+f
    with_menu=$(window_ids fennatrope-agent)
    xdotool key Down Down Return
    wait_within "sign-out question" "$promptly" has_new_window fennatrope-agent "$with_menu"
    xdotool key alt+y
    wait_within "sign-out question answered" "$promptly" has_no_new_window fennatrope-agent "$before"
}
# A configuration the agent wrote whole: sections and keys only, no stray temporary file.
cfg_is_whole() {
    [[ -s $cfg ]] || fail "cfg.ini is missing or empty"
    grep -qvE '^(\[[^]]+\]|[A-Za-z_]+=.*)?\r?$' "$cfg" && fail "cfg.ini holds a torn line"
    grep -qx '\[TFennatropeAgentMain_Form\]' "$cfg" || fail "cfg.ini lost the window's section"
    ! compgen -G "$data/.fennatrope-agent.tmp-*" >/dev/null || fail "a temporary file was left behind"
}
# Signs in with a prompt site and ends the agent: the stored user and notification file are there.
sign_in_once() {
    start_agent
    wait_within "agent window" "$limit" has_window
    type_sign_in
    wait_within "stored sign-in" "$limit" signed_in
    wait_within "notification file" "$limit" test -s "$data/${user}_notifications.txt"
    file_exit
    expect_end "Exit"
}
# The outer frame's position on the screen as "LEFT TOP": the client's less the frame's extents.
# Fails while the window manager has not framed the window yet.
frame_position() {
    local win x y left top
    win=$(agent_window)
    [[ -n $win ]] || return 1
    read -r x y < <(xwininfo -id "$win" | awk '/Absolute upper-left [XY]/ { printf "%s ", $NF }')
    read -r left _ top _ < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)
    [[ -n ${top:-} && -n ${y:-} ]] || return 1
    echo "$((x - left)) $((y - top))"
}
# The frame's position once the window manager has placed it: two readings in a row agree.
steady_frame_position() {
    local last= now deadline=$((SECONDS + limit))
    while ((SECONDS < deadline)); do
        if now=$(frame_position) && [[ $now == "$last" ]]; then
            echo "$now"
            return 0
        fi
        last=${now:-}
        sleep 0.2
    done
    return 1
}
stored_position() {
    echo "$(sed -n 's/^Left=//p' "$cfg" | tr -d '\r') $(sed -n 's/^Top=//p' "$cfg" | tr -d '\r')"
}
# balloons_seen TEXT: how many balloons with TEXT the notification service has shown; those on
# the screen are closed first, which files them in its history.
balloons_seen() { dunstctl close-all; dunstctl history | grep -c "$1" || true; }
balloon_seen_since() { (($(balloons_seen "$1") > $2)); }
stored_placement() { sed -n '/^\[TFennatropeAgentMain_Form\]/,/^\[/p' "$cfg" | grep -E '^(Top|Left|Width|Height|Maximized)='; }
# The agent's own account: it painted its window before it sent its first request.
painted_before_asking() {
    local painted asked
    painted=$(grep -n -m1 'fennatrope\.app: window painted' "$work/agent.out" | cut -d: -f1)
    asked=$(grep -n -m1 'fennatrope\.http: GET ' "$work/agent.out" | cut -d: -f1)
    [[ -n $painted && -n $asked ]] && ((painted < asked))
}
# start_agent_on_a_full_disk [ARGUMENT...]: the agent as start_agent starts it, except that no
# file it writes can take a byte (the limit of a full disk, which stops root too, whom no
# permission stops). Its output goes through a pipe, which the limit does not touch.
start_agent_on_a_full_disk() {
    (
        trap '' XFSZ
        ulimit -f 0
        exec "$agent" Debug --verbose "$@"
    ) > >(cat >>"$work/agent.out") 2>&1 &
    agent_pid=$!
    track "$agent_pid"
}
# File > Logout, the question left open.
open_logout_question() {
    local with_menu
    open_window "File menu" alt+f
    with_menu=$(window_ids fennatrope-agent)
    xdotool key Down Down Return
    wait_within "sign-out question" "$promptly" has_new_window fennatrope-agent "$with_menu"
}
# The agent is gone, and so is every window of it.
expect_gone() {
    expect_end "$1"
    [[ -z $(windows_of fennatrope-agent) ]] || fail "a window of the agent stayed after $1"
}

case $scenario in
queue)
    step "a silent site holds the first tick; the window answers meanwhile"
    start_site --silent
    start_agent
    wait_within "agent window" "$promptly" has_window
    wait_within "the first tick's request" "$limit" requested latest_product/feed

    step "Login, then Logout (confirmed), both while the tick waits"
    type_sign_in
    file_logout
    request_in_flight || fail "the tick ended before both were pressed"
    [[ ! -e $cfg ]] || ! grep -q '^Login=' "$cfg" || fail "a sign-in took effect during the tick"

    step "once the site answers, the sign-in and then the sign-out take effect, in that order"
    release_site
    # The notification file is written after the stored user: the sign-in has been kept.
    wait_within "sign-in's notification file" "$limit" test -s "$data/${user}_notifications.txt"
    wait_within "the sign-out after the sign-in" "$limit" signed_out

    step "the login panel shows and takes a new sign-in"
    type_sign_in
    wait_within "a new sign-in" "$limit" signed_in
    file_exit
    expect_end "Exit"
    ;;

exit-wait)
    step "sign in, then sign out, with a prompt site: the notification file stays"
    start_site
    start_agent
    wait_within "agent window" "$limit" has_window
    type_sign_in
    wait_within "notification file" "$limit" test -s "$data/${user}_notifications.txt"
    file_logout
    wait_within "sign-out" "$limit" signed_out
    cp "$data/${user}_notifications.txt" "$work/notifications.before"

    step "while a sign-in waits for a silent site, the File menu opens"
    silence_site
    type_sign_in
    wait_within "the sign-in's request" "$limit" requested get_api_ver
    before=$(window_ids fennatrope-agent)
    open_window "File menu" alt+f
    request_in_flight || fail "the menu opened only after the site answered"
    xdotool key Escape
    wait_within "File menu closed" "$promptly" has_no_new_window fennatrope-agent "$before"

    step "Ctrl+Q during the wait ends the agent at once, with whole files"
    focus_agent
    xdotool key ctrl+q
    expect_end "Ctrl+Q"
    abandoned get_api_ver || fail "the sign-in's request did not wait until the end"
    cfg_is_whole
    signed_out || fail "the abandoned sign-in was stored"
    cmp -s "$work/notifications.before" "$data/${user}_notifications.txt" ||
        fail "the notification file changed"
    ;;

silent)
    step "sign in with a prompt site"
    start_site
    sign_in_once

    painted_before_asking || fail "the first request went out before the window painted"

    step "with a silent site the window is visible at once, the first tick still waiting"
    silence_site
    start_agent
    # The window comes first and the tick asks after its first paint, so the request may not
    # be out yet when the window is: a silent site answers nothing either way.
    wait_within "agent window" "$promptly" has_window
    wait_within "the first tick's request" "$limit" request_in_flight
    desktop-session shot responsive_silent_start >/dev/null 2>&1 || true
    # The window shows the stored user and list: so does the tooltip.
    wait_within "the stored user's tooltip" "$promptly" \
        tooltip_says "Connecting" "Signed in as $user, 3 notifications"

    step "the stored user, shown while the tick waits, can sign out: File > Logout, Yes"
    file_logout
    signed_in || fail "the sign-out took effect before the tick ended"

    step "once the site answers, the tick's outcome comes (New notification!), then the sign-out"
    before=$(balloons_seen 'New notification!')
    release_site
    wait_within "New notification! balloon" "$limit" balloon_seen_since 'New notification!' "$before"
    wait_within "the sign-out after the tick" "$limit" signed_out
    file_exit
    expect_end "Exit"
    ;;

no-tray)
    # Without debug mode the agent talks to the production site; a proxy on a dead loopback port
    # keeps every request on this machine, and it fails at once.
    export https_proxy=http://127.0.0.1:9 http_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9
    step "without a notification area, the File menu's last item is Exit, and it ends the agent"
    "$agent" --verbose >>"$work/agent.out" 2>&1 &
    agent_pid=$!
    track "$agent_pid"
    wait_within "agent window" "$limit" has_window
    open_window "File menu" alt+f
    xdotool key Up Return
    expect_end "File > Exit"
    grep -q '^Top=' "$cfg" || fail "Exit saved no placement"

    step "Ctrl+Q ends it too"
    rm -f "$cfg"
    "$agent" --verbose >>"$work/agent.out" 2>&1 &
    agent_pid=$!
    track "$agent_pid"
    wait_within "agent window" "$limit" has_window
    focus_agent
    xdotool key ctrl+q
    expect_end "Ctrl+Q"
    grep -q '^Top=' "$cfg" || fail "Ctrl+Q saved no placement"
    ;;

start-exit)
    mkdir -p "$data"
    printf '[TFennatropeAgentMain_Form]\r\nTop=150\r\nLeft=200\r\nWidth=640\r\nHeight=400\r\nMaximized=0\r\n' >"$cfg"
    cp "$cfg" "$work/cfg.before"
    start_site --silent

    step "started hidden while the site is silent, Exit from the tray ends it and saves nothing"
    start_agent --hidden
    wait_within "the first tick's request" "$limit" requested latest_product/feed
    tray_exit
    expect_end "the tray's Exit"
    abandoned latest_product/feed || fail "the first tick did not wait until the end"
    cmp -s "$work/cfg.before" "$cfg" || fail "a window never shown changed the stored placement"

    step "shown while the site is silent, Exit from the tray ends it; the placement stays"
    start_agent
    wait_within "agent window" "$promptly" has_window
    tray_exit
    expect_end "the tray's Exit"
    (($(grep -c 'feed/: failed: abandoned' "$work/agent.out") == 2)) ||
        fail "the first tick did not wait until the end"
    diff <(grep -E '^(Top|Left|Width|Height|Maximized)=' "$work/cfg.before" | tr -d '\r') \
        <(stored_placement | tr -d '\r') >&2 || fail "the stored placement moved"
    ;;

placement)
    start_site
    stored=
    # Round 1 is a first start (the window centred, never moved); round 2 is moved before it is
    # hidden; round 3 starts where round 2 left it. Hidden by the tray icon or File > Minimize.
    for round in 1 2 3; do
        step "round $round: show, hide in the tray, Exit from the tray"
        start_agent
        wait_within "agent window" "$limit" has_window
        shown=$(steady_frame_position) || fail "the window manager did not place the window"
        [[ -z $stored || $shown == "$stored" ]] ||
            fail "round $round showed the frame at '$shown', the last round stored '$stored'"
        if ((round == 2)); then
            xdotool windowmove "$(agent_window)" 240 180
            shown=$(steady_frame_position) || fail "the window manager did not move the window"
            [[ $shown != "$stored" ]] || fail "the window did not move"
            open_window "File menu" alt+f
            # Minimize, the first item.
            xdotool key Return
        else
            tray_click
        fi
        wait_within "hidden window" "$limit" has_no_window
        tray_exit
        expect_end "the tray's Exit"
        stored=$(stored_position)
        [[ $stored == "$shown" ]] ||
            fail "round $round stored the frame at '$stored', it was shown at '$shown'"
    done
    ;;

sigterm)
    # What many desktops send at the end of a session, and what a service manager sends.
    step "SIGTERM while the first tick waits for a silent site ends the agent as Exit does"
    start_site --silent
    start_agent
    wait_within "agent window" "$promptly" has_window
    shown=$(steady_frame_position) || fail "the window manager did not place the window"
    xdotool windowmove "$(agent_window)" 260 190
    moved=$(steady_frame_position) || fail "the window manager did not move the window"
    [[ $moved != "$shown" ]] || fail "the window did not move"
    kill -TERM "$agent_pid"
    expect_end "SIGTERM"
    abandoned latest_product/feed || fail "the first tick did not wait until the end"
    cfg_is_whole
    [[ $(stored_position) == "$moved" ]] ||
        fail "SIGTERM stored the frame at '$(stored_position)', it was at '$moved'"
    ;;

status)
    start_site
    start_agent
    wait_within "agent window" "$limit" has_window
    type_sign_in
    wait_within "stored sign-in" "$limit" signed_in
    step "online: the tray icon's tooltip names the user, the count and the last refresh"
    wait_within "the signed-in tooltip" "$limit" \
        tooltip_says Online "Signed in as $user, 3 notifications" "Last refresh"
    online_icon=$(icon_digest)

    step "the site answers 500: Refresh now makes one tick; status line, tooltip and icon say so"
    restart_site --error-500
    before=$(feed_requests)
    focus_agent
    xdotool key F5
    wait_within "the status line's reason" "$limit" status_says "Offline .* HTTP 500$"
    wait_within "the tooltip's reason" "$limit" tooltip_says "Offline: HTTP 500" "Next try"
    ! icon_is "$online_icon" || fail "the tray icon looks online while the agent is offline"
    sleep 1
    (($(feed_requests) == before + 1)) ||
        fail "Refresh now made $(($(feed_requests) - before)) ticks, not one"

    step "a silent site: the reason is the time-out"
    restart_site --silent
    focus_agent
    xdotool key F5
    # The agent waits 30 s for a byte before it gives up.
    wait_within "the tooltip's time-out" "$((limit + 30))" tooltip_says "Offline: timed out"
    status_says "Offline .* timed out$" || fail "the status line does not say: timed out"
    file_exit
    expect_end "Exit"

    step "two more notifications while the agent is in the tray: a badge, gone once marked read"
    restart_site --notifications 5
    start_agent --hidden
    wait_within "the tooltip's new notifications" "$limit" \
        tooltip_says Online "Signed in as $user, 5 notifications (2 new)"
    ! icon_is "$online_icon" || fail "no count on the tray icon"
    tray_click
    wait_within "agent window" "$promptly" has_window
    tooltip_says "(2 new)" || fail "showing the window cleared the count"
    focus_agent
    xdotool key ctrl+shift+r
    wait_within "the icon without its count" "$promptly" icon_is "$online_icon"
    ! tooltip_says "new)" || fail "the tooltip still counts new notifications"
    ;;

way-out)
    start_site
    sign_in_once
    cp "$cfg" "$work/cfg.before"
    # Each start brings the notifications anew, and their file cannot be written either: a
    # warning box is up when the way out comes.
    has_dialog() { windows_of fennatrope-agent | awk '$6 == "DIALOG" { found = 1 } END { exit !found }'; }
    moves=0
    full_start() {
        start_agent_on_a_full_disk
        wait_within "agent window" "$promptly" has_window
        wait_within "the store warning" "$limit" has_dialog
        # Moved, so that the way out has a placement to write that differs from the stored one.
        local placed
        placed=$(steady_frame_position) || fail "the window manager did not place the window"
        moves=$((moves + 1))
        xdotool windowmove "$(agent_window)" $((100 + 20 * moves)) 160
        wait_within "the window moved" "$limit" eval '[[ $(steady_frame_position) != "$placed" ]]'
    }
    step "a full disk: SIGTERM ends the agent at once, no window left"
    full_start
    kill -TERM "$agent_pid"
    expect_gone "SIGTERM"

    step "a full disk: Ctrl+Q in the window"
    full_start
    focus_agent
    xdotool key ctrl+q
    expect_gone "Ctrl+Q"

    step "a full disk: SIGTERM while the Logout question is open"
    full_start
    open_logout_question
    kill -TERM "$agent_pid"
    expect_gone "SIGTERM with the question open"

    step "a full disk: Ctrl+Q in the Logout question"
    full_start
    open_logout_question
    xdotool key ctrl+q
    expect_gone "Ctrl+Q in the question"

    step "a full disk: the tray's Exit while the About box is open"
    full_start
    open_window "About box" alt+h Return
    tray_exit
    expect_gone "the tray's Exit with the About box open"

    (($(grep -c "fennatrope\.app: warning: the window's placement was not saved" "$work/agent.out") == 5)) ||
        fail "not every way out tried the placement once and logged its failure"
    cmp -s "$work/cfg.before" "$cfg" || fail "cfg.ini changed on a full disk"
    signed_in || fail "a way out signed the user out"
    ;;

relogin)
    step "sign in; the password then changes on the site, its notifications stay the same"
    start_site
    start_agent
    wait_within "agent window" "$limit" has_window
    type_sign_in
    wait_within "signed-in tooltip" "$limit" tooltip_says "Signed in as $user, 3 notifications"
    stored_pw=$(grep '^PW=' "$cfg")
    password='a new pass'
    restart_site

    step "Refresh now: the site refuses the stored password; the login panel asks"
    focus_agent
    xdotool key F5
    wait_within "the refusal" "$limit" tooltip_says "Not signed in"

    step "the new password, typed, signs in though the reply is the one from before"
    # The fields still hold what was typed before.
    focus_agent
    xdotool key ctrl+a
    xdotool type --delay 30 "$user"
    xdotool key Tab ctrl+a
    xdotool type --delay 30 "$password"
    xdotool key Return
    wait_within "signed-in tooltip" "$limit" tooltip_says "Signed in as $user, 3 notifications"
    wait_within "the new password stored" "$limit" eval '[[ $(grep "^PW=" "$cfg") != "$stored_pw" ]]'
    file_exit
    expect_end "Exit"
    ;;

keyboard-login)
    # Whatever the agent opens in the browser lands here.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\necho "$*" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    export PATH=$work/bin:$PATH
    step "a slow site: Login pressed from the keyboard, then Space and Return while it is busy"
    start_site --delay-ms 1500
    start_agent
    wait_within "agent window" "$limit" has_window
    focus_agent
    xdotool type --delay 30 "$user"
    xdotool key Tab
    xdotool type --delay 30 "$password"
    xdotool key Tab space
    wait_within "the sign-in's request" "$limit" requested get_api_ver
    xdotool key space Return
    wait_within "stored sign-in" "$limit" signed_in
    [[ ! -e $work/opened ]] || fail "a key pressed while Login was busy opened $(cat "$work/opened")"

    step "the browser stand-in does catch what the agent opens: the sign-up page, on purpose"
    file_logout
    wait_within "sign-out" "$limit" signed_out
    focus_agent
    xdotool key alt+s
    wait_within "the sign-up page opened" "$promptly" grep -q 'account/signup' "$work/opened"
    file_exit
    expect_end "Exit"
    ;;

menu-keys)
    start_site
    start_agent
    wait_within "agent window" "$limit" has_window
    wait_within "the first tick's answer" "$limit" status_says Online
    step "the File menu opened with a click and closed with Escape; then F5 refreshes"
    before=$(window_ids fennatrope-agent)
    focus_agent
    # "File", the menu bar's first entry, at the window's top left.
    xdotool mousemove --window "$(agent_window)" 20 10 click 1
    wait_within "File menu" "$promptly" has_new_window fennatrope-agent "$before"
    xdotool key Escape mousemove 512 700
    wait_within "File menu closed" "$promptly" has_no_new_window fennatrope-agent "$before"
    asked=$(feed_requests)
    xdotool key F5
    wait_within "the tick of F5" "$promptly" eval '(($(feed_requests) > asked))'
    ! grep -q 'Ambiguous shortcut' "$work/agent.out" || fail "Qt found a shortcut ambiguous"
    step "and Ctrl+Q ends the agent"
    xdotool key ctrl+q
    expect_end "Ctrl+Q"
    ;;

*) fail "unknown scenario $scenario" ;;
esac
echo "PASS"
