#!/usr/bin/env bash
# The tray icon and its balloons on a real desktop. Runs inside desktop-session:
#   desktop-session --tray sni|xembed|none -- Tray_Test.sh sni|xembed|none PROBE
#   desktop-session --tray none -- Tray_Test.sh broadcast PROBE NOTIFY_SERVER
#   desktop-session --tray xembed -- Tray_Test.sh fallback PROBE
# PROBE is the tray_probe program. "broadcast" replaces dunst, on a bus of its own, by
# NOTIFY_SERVER, which sends every click to every client as GNOME Shell and Plasma do.
# "fallback" gives the probe a bus of its own without any notification service. Every
# wait polls with a generous time-out, so a slow machine only makes the test slower; a fixed
# pause is used only to keep two separate clicks from counting as a double click.
set -euo pipefail
tray=${1:?tray kind: sni, xembed, none, broadcast or fallback}
probe=${2:?path of tray_probe}
[[ -n ${DISPLAY:-} && -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || { echo "run me inside desktop-session" >&2; exit 2; }

work=$(mktemp -d "${XDG_RUNTIME_DIR:-/tmp}/tray-test.XXXXXX")
out=$work/probe.out
limit=${TRAY_TEST_TIMEOUT:-30}   # seconds for any one wait

source "$(dirname "${BASH_SOURCE[0]}")/Desktop_Test_Lib.sh"
report_failure() {
    echo "--- probe output:"; cat "$out" || true
    echo "--- probe errors:"; cat "$work/probe.err" || true
    echo "--- windows:"; desktop-session windows || true
}
while_waiting() { kill -0 "$probe_pid" 2>/dev/null || fail "the probe ended while waiting for: $1"; }
count() { grep -cx -- "$1" "$out" || true; }
count_is() { [[ $(count "$1") == "$2" ]]; }
count_ge() { (($(count "$1") >= $2)); }
expect_count() { [[ $(count "$1") == "$2" ]] || fail "expected $2 x '$1', saw $(count "$1")"; }
send() { echo "$*" >&3; }
last_posted() { sed -n 's/^posted //p' "$out" | tail -n1; }
posted_count() { grep -c '^posted ' "$out" || true; }
posted_count_is() { [[ $(posted_count) == "$1" ]]; }

displayed_is() { [[ $(dunstctl count displayed) == "$1" ]]; }
# The window of Qt's balloon (XEmbed) or of a notification (dunst), as "X Y W H".
window_of_type() { windows_of "${2:-.}" | awk -v t="$1" '$6 == t { print $2, $3, $4, $5; exit }'; }
has_window() { [[ -n $(window_of_type "$@") ]]; }
has_no_window() { [[ -z $(window_of_type "$@") ]]; }
click_window() { # TYPE [CLASS]: left click in the middle of that window
    local x y w h
    read -r x y w h <<<"$(window_of_type "$@")"
    [[ -n ${h:-} ]] || fail "no $1 window to click"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
icon_xy() {
    if [[ $tray == sni ]]; then desktop-session tray-icon; else desktop-session tray-icon tray_probe; fi
}
sni_item_registered() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems | grep -q 'string "'
}
# What the tray has of our icon: the D-Bus item's pixels, or the screen under the docked icon.
icon_pixels() {
    if [[ $tray == sni ]]; then
        local item path=/StatusNotifierItem
        item=$(dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher \
            /StatusNotifierWatcher org.freedesktop.DBus.Properties.Get \
            string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems |
            sed -n 's/^ *string "\(.*\)"$/\1/p' | head -n1)
        # An item is registered by its bus name alone or with its object path.
        [[ $item == */* ]] && path=/${item#*/}
        dbus-send --session --print-reply --dest="${item%%/*}" "$path" \
            org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem \
            string:IconPixmap | tail -n +2 | md5sum
    else
        local x y
        read -r x y <<<"$(icon_xy)"
        import -silent -window root -crop "12x12+$((x - 6))+$((y - 6))" rgb:- | md5sum
    fi
}
icon_pixels_are() { [[ $(icon_pixels) == "$1" ]]; }
icon_pixels_are_not() { [[ $(icon_pixels) != "$1" ]]; }
click_icon() { # BUTTON [REPEAT]
    local x y
    read -r x y <<<"$(icon_xy)"
    xdotool mousemove "$x" "$y" click --repeat "${2:-1}" --delay 80 "$1"
}
# Events of one source arrive in order: once the menu (a right click) has been reported, every
# click made before it has been handled too. So counts checked after this are final.
settle_with_right_click() {
    local menus
    menus=$(count menu)
    click_icon 3
    wait_until "tray menu" count_is menu $((menus + 1))
    xdotool key Escape
}
# The last Notify call that the monitor saw, one argument a line.
last_notify_args() {
    awk '/member=Notify$/ { n = 0; delete a; on = 1; next }
         on && /^   [a-z]/ { a[++n] = $0 }
         END { for (i = 1; i <= n; i++) print a[i] }' "$work/monitor.out"
}
notify_count() { grep -c 'member=Notify$' "$work/monitor.out" || true; }
notify_count_is() { [[ $(notify_count) == "$1" ]]; }
# notify KIND URL SUMMARY BODY: Show_Notification in the probe; URL "-" for none.
notify() { printf 'notify\t%s\t%s\t%s\t%s\n' "$@" >&3; }
# The last Notify call that the monitor saw, nested lines included, without the id it replaces
# (the service's choice).
last_notify_call() {
    awk '/member=Notify$/ { n = 0; delete a; on = 1; next }
         /^[^ ]/ { on = 0 }
         on { a[++n] = $0 }
         END { for (i = 1; i <= n; i++) print a[i] }' "$work/monitor.out" | grep -v '^   uint32 '
}
# A notification with content reaches the service with its summary, its body as plain text (BODY:
# what the service must receive), an Open action and the desktop entry. It stays for a minute.
notification_with_content() {
    local posted body=$1
    posted=$(posted_count)
    notify info https://site.example/n/7/ "New notification!" "Anna: <b>5 > 3</b> & more"
    wait_until "posted id" posted_count_is $((posted + 1))
    wait_until "Notify call in the monitor" grep -qF "$body" "$work/monitor.out"
    last_notify_call >"$work/notify-content"
    diff -u - "$work/notify-content" <<EOF >&2 || fail "unexpected Notify arguments"
   string "Fennatrope agent"
   string "dialog-information"
   string "New notification!"
   string "$body"
   array [
      string "default"
      string "Show agent"
      string "open"
      string "Open"
   ]
   array [
      dict entry(
         string "desktop-entry"
         variant             string "fennatrope-agent"
      )
   ]
   int32 60000
EOF
}
# Services that read markup (dunst) get the markup characters escaped.
escaped_body='Anna: &lt;b&gt;5 &gt; 3&lt;/b&gt; &amp; more'

if [[ $tray == broadcast || $tray == fallback ]]; then
    cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=$work/bus</listen><auth>EXTERNAL</auth>
 <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    dbus-daemon --nofork --nopidfile --config-file="$work/bus.conf" &
    track $!
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
    deadline=$((SECONDS + limit))
    until [[ -S $work/bus ]]; do
        ((SECONDS < deadline)) || { echo "FAIL: no bus of our own" >&2; exit 1; }
        sleep 0.05
    done
fi
if [[ $tray == broadcast ]]; then
    server=${3:?path of notify_server}
    mkfifo "$work/server.in"
    "$server" <"$work/server.in" >"$work/server.out" 2>&1 &
    track $!
    exec 4>"$work/server.in"
    deadline=$((SECONDS + limit))
    until grep -qx ready "$work/server.out" 2>/dev/null; do
        ((SECONDS < deadline)) || { cat "$work/server.out" >&2; echo "FAIL: no notify server" >&2; exit 1; }
        sleep 0.1
    done
fi

# Sees the Notify calls on the bus as the notification service receives them.
dbus-monitor --session \
    "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/monitor.out" 2>&1 &
track $!
# dbus-monitor reports losing its own name once it has become a monitor.
deadline=$((SECONDS + limit))
until grep -q 'member=NameLost' "$work/monitor.out" 2>/dev/null; do
    ((SECONDS < deadline)) || { cat "$work/monitor.out" >&2; echo "FAIL: no monitor" >&2; exit 1; }
    sleep 0.05
done

mkfifo "$work/commands"
"$probe" <"$work/commands" >"$out" 2>"$work/probe.err" &
probe_pid=$!
exec 3>"$work/commands"
wait_until "ready line" grep -q '^ready ' "$out"

finish() {
    step "the probe ends cleanly"
    send quit
    local deadline=$((SECONDS + limit))
    while kill -0 "$probe_pid" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "the probe did not end"
        sleep 0.1
    done
    wait "$probe_pid" || fail "the probe ended with status $?"
    rm -rf "$work"
    echo "PASS ($tray)"
}

case $tray in
sni)
    step "the D-Bus tray is detected and the icon is registered"
    grep -qx 'ready route=dbus tray=1' "$out" || fail "wrong route"
    wait_until "registered tray item" sni_item_registered

    step "a warning balloon reaches the notification service as sent, and times out"
    send "warning Offline"
    wait_until "posted id" posted_count_is 1
    first_id=$(last_posted)
    wait_until "Notify call in the monitor" notify_count_is 1
    last_notify_args >"$work/notify1"
    diff -u - "$work/notify1" <<'EOF' || fail "unexpected Notify arguments"
   string "Fennatrope agent"
   uint32 0
   string "dialog-warning"
   string "Fennatrope agent"
   string "Offline"
   array [
   array [
   int32 3000
EOF
    grep -q '"default"' "$work/monitor.out" || fail "no default action"
    wait_until "balloon timing out" displayed_is 0
    expect_count balloon-click 0

    step "a new balloon replaces the one still showing"
    send "timeout 60000"
    send "balloon New notification!"
    wait_until "second posted id" posted_count_is 2
    wait_until "balloon shown" displayed_is 1
    second_id=$(last_posted)
    send "balloon Online"
    wait_until "third posted id" posted_count_is 3
    [[ $(last_posted) == "$second_id" ]] || fail "the id changed: $second_id -> $(last_posted)"
    wait_until "third Notify call" notify_count_is 3
    last_notify_args | sed -n 2p | grep -qx "   uint32 $second_id" || fail "replaces_id is not $second_id"
    displayed_is 1 || fail "$(dunstctl count displayed) notifications shown, expected 1"

    step "the notification service's action on our balloon raises OnBalloonClick once"
    dunstctl action 0
    wait_until "balloon click" count_is balloon-click 1
    dunstctl close
    wait_until "notification closed" displayed_is 0

    step "a click on another program's notification raises nothing"
    notify-send --action=default=Open "Other program" "not ours" >"$work/other.out" &
    wait_until "other notification" displayed_is 1
    dunstctl action 0
    wait_until "other program's action" grep -qx default "$work/other.out"
    # notify-send closes its notification on the action; dunst's window must not be showing it
    # when the next click comes.
    wait_until "other notification closed" displayed_is 0
    wait_until "notification window gone" has_no_window NOTIFICATION

    step "a mouse click on our notification raises OnBalloonClick once"
    send "balloon Clicked with the mouse"
    wait_until "posted id" posted_count_is 4
    wait_until "notification window" has_window NOTIFICATION
    click_window NOTIFICATION
    wait_until "balloon click" count_ge balloon-click 2
    wait_until "notification closed" displayed_is 0
    # dunst answers this call only after it has sent the signals of all the clicks above, and
    # they reach the probe in that order: once the answer is in, the count is final.
    send "balloon Barrier"
    wait_until "posted id" posted_count_is 5
    expect_count balloon-click 2

    step "a notification with content reaches dunst as plain text, with Open and the entry"
    notification_with_content "$escaped_body"
    dunstctl close
    wait_until "notification closed" displayed_is 0

    step "a burst of three topics: all three show, none replaces another"
    # Sent in one go: the probe asks for all three before the service has answered the first.
    posted=$(posted_count)
    printf '%s\n' "topic connection" "warning Offline" "topic products" "balloon New data!" \
        "topic notifications" "balloon New notification!" >&3
    wait_until "three posted ids" posted_count_is $((posted + 3))
    wait_until "three notifications shown" displayed_is 3
    read -r offline_id data_id _ <<<"$(sed -n 's/^posted //p' "$out" | tail -n 3 | tr '\n' ' ')"
    [[ $(sed -n 's/^posted //p' "$out" | tail -n 3 | sort -u | wc -l) == 3 ]] ||
        fail "the burst's notifications share ids"

    step "the next one of a topic replaces its own and leaves the others"
    printf '%s\n' "topic connection" "balloon Online" "topic products" "balloon New data! again" >&3
    wait_until "two more posted ids" posted_count_is $((posted + 5))
    [[ $(sed -n 's/^posted //p' "$out" | tail -n 2 | tr '\n' ' ') == "$offline_id $data_id " ]] ||
        fail "Online and New data! did not replace their own topic's notifications"
    displayed_is 3 || fail "$(dunstctl count displayed) notifications shown, expected 3"
    dunstctl close-all
    wait_until "notifications closed" displayed_is 0
    ;;

xembed)
    step "the XEmbed tray is detected and the icon docks"
    grep -qx 'ready route=qt tray=1' "$out" || fail "wrong route"
    wait_until "docked icon" icon_xy

    step "Qt's balloon shows and times out by itself"
    send "warning Offline"
    wait_until "balloon window" has_window TOOLTIP tray_probe
    wait_until "balloon timing out" has_no_window TOOLTIP tray_probe
    expect_count balloon-click 0

    step "a click on the balloon raises OnBalloonClick once"
    send "timeout 60000"
    send "balloon New notification!"
    wait_until "balloon window" has_window TOOLTIP tray_probe
    click_window TOOLTIP tray_probe
    wait_until "balloon click" count_is balloon-click 1
    expect_count click 0

    step "a click on the icon while a balloon shows is a click on the icon"
    send "balloon Online"
    wait_until "balloon window" has_window TOOLTIP tray_probe
    click_icon 1
    wait_until "icon click" count_is click 1
    settle_with_right_click
    expect_count balloon-click 1

    step "with a notification service beside the XEmbed tray, notifications go to the service"
    wait_until "Qt's balloon gone" has_no_window TOOLTIP tray_probe
    notification_with_content "$escaped_body"
    wait_until "notification window" has_window NOTIFICATION
    has_no_window TOOLTIP tray_probe || fail "Qt's balloon showed as well"
    click_window NOTIFICATION
    wait_until "balloon click" count_is balloon-click 2
    wait_until "notification closed" displayed_is 0
    expect_count click 1
    ;;

none)
    step "without a tray nothing breaks and balloons go to the notification service"
    grep -qx 'ready route=dbus tray=0' "$out" || fail "wrong route"
    send "timeout 60000"
    send "warning Offline"
    wait_until "posted id" posted_count_is 1
    wait_until "notification window" has_window NOTIFICATION
    click_window NOTIFICATION
    wait_until "balloon click" count_is balloon-click 1
    expect_count click 0

    step "a notification with content reaches the service"
    notification_with_content "$escaped_body"
    finish
    exit 0
    ;;
broadcast)
    step "with a service that sends clicks to everybody, only clicks on our balloons count"
    grep -qx 'ready route=dbus tray=0' "$out" || fail "wrong route"
    send "timeout 60000"
    send "balloon New notification!"
    wait_until "posted id" posted_count_is 1
    ours=$(last_posted)
    notify-send --action=default=Open "Other program" "not ours" >"$work/other.out" &
    wait_until "other notification" grep -q ' notify-send$' "$work/server.out"
    other=$(awk '/ notify-send$/ { print $2; exit }' "$work/server.out")
    [[ $other != "$ours" ]] || fail "the server gave both notifications id $ours"
    echo "invoke $other default" >&4
    wait_until "other program's action" grep -qx default "$work/other.out"
    echo "invoke $ours default" >&4
    wait_until "balloon click" count_ge balloon-click 1
    # The server answers this call after it has sent both clicks: the count is final then.
    send "balloon Barrier"
    wait_until "posted id" posted_count_is 2
    expect_count balloon-click 1
    expect_count click 0

    step "once our notification has closed, a click under its id is not ours"
    # The service may give a closed notification's id to another program's next one.
    send "balloon Closed soon"
    wait_until "posted id" posted_count_is 3
    closed=$(last_posted)
    # The server sends NotificationClosed before it answers.
    dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
        /org/freedesktop/Notifications org.freedesktop.Notifications.CloseNotification \
        "uint32:$closed" >/dev/null
    echo "invoke $closed default" >&4
    wait_until "click sent" grep -qx "invoked $closed default" "$work/server.out"
    send "balloon Barrier"
    wait_until "posted id" posted_count_is 4
    expect_count balloon-click 1

    step "a service without markup gets the body as it is"
    notification_with_content "Anna: <b>5 > 3</b> & more"

    step "Open opens the notification's page, and is no click on the notification"
    ours=$(last_posted)
    echo "invoke $ours open" >&4
    wait_until "page opened" grep -qx "opened https://site.example/n/7/" "$out"
    send "balloon Barrier"
    wait_until "posted id" posted_count_is 6
    expect_count balloon-click 1

    step "an address that is no web page gets no Open action"
    notify none "javascript:alert(1)" "New notification!" "Anna: no page"
    wait_until "Notify call in the monitor" grep -qF "Anna: no page" "$work/monitor.out"
    ! last_notify_call | grep -q '"open"' || fail "an Open action for a javascript: address"
    finish
    exit 0
    ;;
fallback)
    step "without a notification service, a notification is Qt's balloon"
    grep -qx 'ready route=qt tray=1' "$out" || fail "wrong route"
    wait_until "docked icon" icon_xy
    send "timeout 60000"
    notify none https://site.example/n/7/ "New notification!" "Anna: hello"
    wait_until "balloon window" has_window TOOLTIP tray_probe
    click_window TOOLTIP tray_probe
    wait_until "balloon click" count_is balloon-click 1
    expect_count click 0
    finish
    exit 0
    ;;
*) fail "unknown tray kind $tray" ;;
esac

step "the tray gets the offline icon with a badge, and the plain icon back"
plain=$(icon_pixels)
send "status offline 3"
wait_until "status applied" grep -qx 'status 1' "$out"
wait_until "offline icon in the tray" icon_pixels_are_not "$plain"
send "status online 0"
wait_until "status applied" grep -qx 'status 2' "$out"
wait_until "plain icon in the tray" icon_pixels_are "$plain"

step "a click on the icon raises OnClick, a double click only one"
clicks=$(count click) balloon_clicks=$(count balloon-click)
sleep 0.6 # apart from any earlier click
click_icon 1
wait_until "icon click" count_is click $((clicks + 1))
sleep 0.6
click_icon 1 2
settle_with_right_click
expect_count click $((clicks + 2))
expect_count balloon-click "$balloon_clicks"
finish
