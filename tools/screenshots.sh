#!/usr/bin/env bash
# Makes the screenshots under docs/ in the virtual desktop (desktop-session): the agent itself,
# in debug mode against the demo site (fennatrope-test-site on 127.0.0.1:8000). Rerun it after a
# widget changes; it builds what it needs first.
#   tools/screenshots.sh [SHOT...]     default: every shot; see "shots" below for the names
# BUILD_DIR (default build) is the build folder; DESKTOP_SESSION_PROGRAM overrides where
# desktop-session is looked for.
#
# To add a shot: write a function shot_NAME that runs inside the session (start the site and the
# agent, bring the agent into the state to show, call crop or crop_window), and add "NAME:TRAY" to
# the shots list.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
me=tools/screenshots.sh
build=$(realpath -m "${BUILD_DIR:-build}")
docs=$root/docs

# NAME:TRAY[:SCREEN], TRAY being the tray kind of the session the shot needs, SCREEN the size of
# its screen (default 1024x768).
shots=(
    login:xembed
    agent:sni
    # A narrow screen keeps the notification close to the icon in the bar.
    notification:sni:480x360
    tray:xembed
    balloon_xembed:xembed
    # A wider screen keeps the centred windows clear of the notifications at the right.
    languages:xembed:1280x800
)

die() { echo "$me: $*" >&2; exit 1; }

# ---- inside the session -----------------------------------------------------------------------
agent=$build/app/fennatrope-agent
site=$build/tools/fennatrope-test-site
limit=30

wait_for() { # WHAT COMMAND...: polls COMMAND until it succeeds
    local what=$1 deadline=$((SECONDS + limit)); shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || die "no $what within $limit s"
        sleep 0.1
    done
}
# window CLASS TYPE [TITLE]: "ID X Y W H" of the first visible window of that class and type whose
# title begins with TITLE. The XEmbed tray icon and its menu are untitled NORMAL windows of the
# agent, so its main window is found by its title.
window() {
    desktop-session windows "$1" | awk -v type="$2" -v title="${3:-}" '
        { name = ""; for (i = 7; i <= NF; i++) name = name (i > 7 ? " " : "") $i }
        $6 == type && (title == "" || index(name, title) == 1) { print $1, $2, $3, $4, $5; f = 1; exit }
        END { exit !f }'
}
has_window() { window "$@" >/dev/null; }
has_no_window() { ! window "$@" >/dev/null; }
# save NAME: writes the picture on standard input to docs/NAME.png. A screenshot's few hundred
# colours fit a palette, which makes the file a fifth as big; the metadata would only make every
# run differ. A palette picture gains nothing from PNG's row filters, and zlib's strongest level
# takes a few percent more off (-quality 90: level 9, no filter).
save() {
    convert - -strip -quality 90 "PNG8:$docs/$1.png"
    echo "$docs/$1.png"
}
# grab NAME X Y W H: the screen's rectangle, as a PNG on standard output
grab() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 full
    ((x < 0)) && { w=$((w + x)); x=0; }
    ((y < 0)) && { h=$((h + y)); y=0; }
    sleep 0.5 # let the last paint reach the screen
    full=$(desktop-session shot "full-$name")
    convert "$full" -crop "${w}x${h}+${x}+${y}" +repage png:-
}
# crop NAME X Y W H: the screen's rectangle, as docs/NAME.png
crop() { grab "$@" | save "$1"; }
# crop_window NAME CLASS TYPE TITLE [LEFT TOP RIGHT BOTTOM]: the window with a margin around it
crop_window() {
    local name=$1 id x y w h
    read -r id x y w h <<<"$(window "$2" "$3" "$4")"
    [[ -n ${h:-} ]] || die "no $3 window of $2 titled $4"
    local l=${5:-8} t=${6:-8} r=${7:-8} b=${8:-8}
    crop "$name" $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}
# The title bar of the window manager sits above the window's own area.
crop_main_window() { crop_window "$1" fennatrope-agent NORMAL "Fennatrope agent" 4 30 4 4; }

# ---- the demo site and the agent --------------------------------------------------------------
start_site() { # NOTIFICATIONS: the demo site where the debug build looks for its site
    # Another server sharing the port would answer some of the agent's requests.
    if (exec 3<>/dev/tcp/127.0.0.1/8000) 2>/dev/null; then
        die "127.0.0.1:8000 is taken by another program"
    fi
    "$site" --port 8000 --user demo:demo --notifications "$1" --products 12 >"$work/site.out" 2>&1 &
    site_pid=$!
    wait_for "demo site" grep -q listening "$work/site.out"
}
stop_site() { kill "$site_pid" && wait "$site_pid" 2>/dev/null || true; }
# start_agent [OPTION...]: the agent in debug mode with a configuration folder of the session's
# own and the settings of agent_env; --verbose, so that the steps below can wait for its
# exchanges with the site.
agent_env=()
start_agent() {
    mkdir -p "$work/config" && chmod 700 "$work/config"
    env "${agent_env[@]}" XDG_CONFIG_HOME="$work/config" "$agent" Debug --verbose "$@" \
        >>"$work/agent.out" 2>&1 &
    agent_pid=$!
}
# SIGTERM ends the agent as Exit does.
stop_agent() { kill "$agent_pid" && wait "$agent_pid" 2>/dev/null || true; }
# stored TEXT: the notification file holds TEXT
stored() { grep -q "$1" "$work/config/Fennatrope/demo_notifications.txt"; }
# logged PATTERN: how many lines of the agent's diagnostics match
logged() { grep -c "$1" "$work/agent.out" || true; }
logged_more() { (($(logged "$1") > $2)); } # PATTERN COUNT
# sign_in USER PASSWORD: types the pair into the login panel and presses Enter
sign_in() {
    local id
    wait_for "agent window" has_window fennatrope-agent NORMAL "Fennatrope agent"
    read -r id _ <<<"$(window fennatrope-agent NORMAL "Fennatrope agent")"
    xdotool windowactivate --sync "$id"
    xdotool type --delay 30 "$1"
    xdotool key Tab
    xdotool type --delay 30 "$2"
    xdotool key Return
}
# Starts the site and the agent and signs in as the demo user.
start_signed_in() {
    start_site 6
    start_agent "$@"
    sign_in demo demo
    wait_for "sign-in" stored 'Message 6'
}
# restart_with_news [OPTION...]: ends the signed-in agent and starts it again while two more
# notifications wait on the site: "New notification!" with a body, a badge on the tray icon and
# two unread rows.
restart_with_news() {
    stop_agent
    stop_site
    start_site 8
    start_agent "$@"
    wait_for "the new notifications" stored 'Message 8'
}

# ---- the shots --------------------------------------------------------------------------------

# The main window signed out (docs/login_panel.png), then after a refused sign-in
# (docs/login_panel_rejected.png).
shot_login() {
    start_site 6
    start_agent
    wait_for "agent window" has_window fennatrope-agent NORMAL "Fennatrope agent"
    wait_for "first refresh" logged_more 'feed/: status' 0
    crop_main_window login_panel
    sign_in bob secret
    wait_for "refused sign-in" logged_more 'get_api_ver/?format=json: status' 0
    crop_main_window login_panel_rejected
}

# The About box announces the next version.
publish_next_version() {
    local major minor token
    major=$(sed -n 's/^#define FENNATROPE_VERSION_MAJOR //p' "$build/generated/Build_Config.h")
    minor=$(sed -n 's/^#define FENNATROPE_VERSION_MINOR //p' "$build/generated/Build_Config.h")
    token=$(sed -n 's/^#define FENNATROPE_VALIDATE_TOKEN "\(.*\)"$/\1/p' "$build/generated/Build_Config.h")
    # In debug mode the agent reads its version file next to the program.
    printf '<AGENT_VERSION><MAJOR>%s</MAJOR><MINOR>%s</MINOR><VALIDATE_XML>%s</VALIDATE_XML></AGENT_VERSION>\n' \
        "$major" $((minor + 1)) "$token" >"$build/app/agentversion.xml"
}

# Signed in: docs/main_window.png (two notifications unread), docs/file_menu.png,
# docs/products_feed.png, docs/filter.png (the products filtered), docs/preferences.png and
# docs/about_box.png (with a newer version published).
shot_agent() {
    publish_next_version
    start_signed_in
    # What was listed at the first sign-in counts as read: the news of a second start is not.
    restart_with_news
    crop_main_window main_window

    # The File menu, down to its last item.
    local id x y w h mx my mw mh
    read -r id x y w h <<<"$(window fennatrope-agent NORMAL "Fennatrope agent")"
    xdotool windowactivate --sync "$id"
    xdotool key alt+f
    wait_for "File menu" has_window fennatrope-agent DROPDOWN_MENU
    read -r _ mx my mw mh <<<"$(window fennatrope-agent DROPDOWN_MENU)"
    crop file_menu $((x - 4)) $((y - 30)) $((w + 8)) $((my + mh + 8 - (y - 30)))
    # The first Escape closes the menu, the second leaves the menu bar.
    xdotool key Escape
    wait_for "File menu closed" has_no_window fennatrope-agent DROPDOWN_MENU
    xdotool key Escape

    xdotool key ctrl+Tab
    crop_main_window products_feed
    # "product 1" keeps products 1 and 10 to 12: the count beside the filter reads "4 of 12".
    xdotool key ctrl+f
    xdotool type --delay 30 "product 1"
    crop_main_window filter
    xdotool key Escape

    xdotool key ctrl+comma
    wait_for "Preferences" has_window fennatrope-agent DIALOG Preferences
    crop_window preferences fennatrope-agent DIALOG Preferences 4 30 4 4
    xdotool key Escape
    wait_for "Preferences closed" has_no_window fennatrope-agent DIALOG Preferences

    xdotool windowactivate --sync "$id"
    xdotool key --delay 200 alt+h Return
    wait_for "About box" has_window fennatrope-agent DIALOG About
    crop_window about_box fennatrope-agent DIALOG About 4 30 4 4
}

# "New notification!" with its body as the notification service shows it (dunst, top right),
# beside the tray icon with its badge in the D-Bus tray's bar (top left):
# docs/notification_body.png, the top strip of the screen.
shot_notification() {
    start_signed_in
    restart_with_news --hidden
    wait_for "notification" has_window . NOTIFICATION
    local x y w h
    read -r _ x y w h <<<"$(window . NOTIFICATION)"
    crop notification_body 0 0 $((x + w + 10)) $((y + h + 10))
}

# tray_icon NAME X Y: the icon centred at X Y and its place in the tray, as $work/NAME.png
tray_icon() {
    sleep 0.5
    convert "$(desktop-session shot "full-$1")" -crop "24x32+$(($2 - 12))+$(($3 - 16))" +repage \
        "$work/$1.png"
}
# The menu of an XEmbed tray icon is an untitled NORMAL window, as the icon is, only taller.
tray_menu_open() {
    desktop-session windows fennatrope-agent | awk '$6 == "NORMAL" && $5 > 40 { f = 1 } END { exit !f }'
}

# The XEmbed tray: the icon online, with a badge and offline (docs/tray_icons.png, enlarged), and
# the tooltip Qt draws over it while offline (docs/tray_tooltip.png).
shot_tray() {
    local cx cy failures
    start_signed_in
    read -r cx cy <<<"$(desktop-session tray-icon fennatrope-agent)"
    tray_icon icon_online "$cx" "$cy"
    restart_with_news --hidden
    read -r cx cy <<<"$(desktop-session tray-icon fennatrope-agent)"
    tray_icon icon_badge "$cx" "$cy"

    # Refresh now from the tray menu (its second item) with the site gone.
    stop_site
    failures=$(logged ': failed')
    xdotool mousemove "$cx" "$cy" click 3
    wait_for "tray menu" tray_menu_open
    xdotool key Down Down Return
    wait_for "offline" logged_more ': failed' "$failures"
    xdotool mousemove 400 300
    wait_for "tooltip gone" has_no_window fennatrope-agent TOOLTIP
    tray_icon icon_offline "$cx" "$cy"
    convert "$work"/icon_{online,badge,offline}.png -scale 400% -bordercolor '#d6d6d6' -border 6 \
        +append png:- | save tray_icons

    # Qt shows the tooltip once the pointer rests on the icon after moving onto it.
    xdotool mousemove "$cx" "$cy"
    sleep 0.2
    xdotool mousemove $((cx + 1)) "$cy"
    wait_for "tooltip" has_window fennatrope-agent TOOLTIP
    local x y screen_w screen_h
    read -r _ x y _ _ <<<"$(window fennatrope-agent TOOLTIP)"
    read -r screen_w screen_h < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { print w, $2 }')
    crop tray_tooltip $((x - 10)) $((y - 10)) $((screen_w - x + 10)) $((screen_h - y + 10))
}

# Without a notification service (no session bus here) the agent falls back to Qt's own balloon,
# drawn next to the XEmbed tray icon: docs/balloon_xembed.png.
shot_balloon_xembed() {
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
    start_signed_in
    wait_for "balloon" has_window fennatrope-agent TOOLTIP
    local x y w h bottom
    read -r _ x y w h <<<"$(window fennatrope-agent TOOLTIP)"
    # Down to the bottom of the screen, where the tray holds the icon.
    bottom=$(xwininfo -root | awk '/Height:/ { print $2 }')
    crop balloon_xembed $((x - 40)) $((y - 10)) $((w + 50 + 30)) $((bottom - y + 10))
}

# tray_menu: "X Y W H" of the XEmbed tray icon's menu while the main window shows
tray_menu() {
    desktop-session windows fennatrope-agent | awk '
        $6 == "NORMAL" && $5 > 40 && !index($0, "Fennatrope agent") { print $2, $3, $4, $5; f = 1; exit }
        END { exit !f }'
}
# menu_moved X: the open drop-down menu is no longer the one at X
menu_moved() {
    local mx
    read -r _ mx _ <<<"$(window fennatrope-agent DROPDOWN_MENU)"
    [[ -n $mx && $mx != "$1" ]]
}

# Each language of translations/ (LANGUAGES="fr es" picks some), in one picture each,
# docs/languages/LANGUAGE.png: the window signed in, on each tab; the window after a refused
# sign-in, the File and Help menus and the tray menu; the Preferences dialog and the About box (a
# newer version published).
shot_languages() {
    local language languages x y w h mx my mw mh cx cy parts
    languages=${LANGUAGES:-}
    if [[ -z $languages ]]; then
        for language in "$root"/translations/fennatrope-agent_*.ts; do
            language=${language##*_}
            languages+=" ${language%.ts}"
        done
    fi
    publish_next_version
    mkdir -p "$docs/languages"
    for language in $languages; do
        parts=$work/$language
        mkdir -p "$parts"
        rm -rf "$work/config"
        : >"$work/agent.out"
        # The locale's own times and dates beside its texts; for the agent alone, as this
        # system may lack the locale.
        agent_env=(LANGUAGE="$language" LC_ALL="${language}_${language^^}.UTF-8")
        start_site 6
        start_agent
        wait_for "agent window" has_window fennatrope-agent NORMAL "Fennatrope agent"
        wait_for "first refresh" logged_more 'feed/: status' 0
        sign_in bob secret
        wait_for "refused sign-in" logged_more 'get_api_ver/?format=json: status' 0
        read -r _ x y w h <<<"$(window fennatrope-agent NORMAL "Fennatrope agent")"
        grab "$language-login" $((x - 4)) $((y - 30)) $((w + 8)) $((h + 34)) >"$parts/login.png"
        stop_agent
        start_agent
        sign_in demo demo
        wait_for "sign-in" stored 'Message 6'
        # The news of the sign-in shows at the screen's right, clear of the centred windows.
        grab "$language-window" $((x - 4)) $((y - 30)) $((w + 8)) $((h + 34)) >"$parts/window.png"

        xdotool key ctrl+Tab
        grab "$language-products" $((x - 4)) $((y - 30)) $((w + 8)) $((h + 34)) \
            >"$parts/products.png"

        # The File menu down to its last item, then the Help menu beside it, each with the menu
        # bar above it.
        xdotool mousemove $((x + 20)) $((y + 10)) click 1
        wait_for "File menu" has_window fennatrope-agent DROPDOWN_MENU
        read -r _ mx my mw mh <<<"$(window fennatrope-agent DROPDOWN_MENU)"
        grab "$language-file" $((x - 4)) $((y - 4)) $((mx + mw + 8 - x)) $((my + mh + 12 - y)) \
            >"$parts/file.png"
        xdotool key Right
        wait_for "Help menu" menu_moved "$mx"
        read -r _ mx my mw mh <<<"$(window fennatrope-agent DROPDOWN_MENU)"
        grab "$language-help" $((x - 4)) $((y - 4)) $((mx + mw + 8 - x)) $((my + mh + 12 - y)) \
            >"$parts/help.png"
        # Its one item: About.
        xdotool key Return
        wait_for "About box" has_window fennatrope-agent DIALOG
        read -r _ mx my mw mh <<<"$(window fennatrope-agent DIALOG)"
        grab "$language-about" $((mx - 4)) $((my - 30)) $((mw + 8)) $((mh + 34)) >"$parts/about.png"
        xdotool key Escape
        wait_for "About box closed" has_no_window fennatrope-agent DIALOG

        xdotool key ctrl+comma
        wait_for "Preferences" has_window fennatrope-agent DIALOG
        read -r _ mx my mw mh <<<"$(window fennatrope-agent DIALOG)"
        grab "$language-preferences" $((mx - 4)) $((my - 30)) $((mw + 8)) $((mh + 34)) \
            >"$parts/preferences.png"
        xdotool key Escape
        wait_for "Preferences closed" has_no_window fennatrope-agent DIALOG

        read -r cx cy <<<"$(desktop-session tray-icon fennatrope-agent)"
        xdotool mousemove "$cx" "$cy" click 3
        wait_for "tray menu" tray_menu
        read -r mx my mw mh <<<"$(tray_menu)"
        grab "$language-tray" $((mx - 8)) $((my - 8)) $((mw + 16)) $((mh + 16)) >"$parts/tray.png"
        xdotool key Escape
        stop_agent
        stop_site

        (
            cd "$parts"
            convert -background '#d6d6d6' -bordercolor '#d6d6d6' -gravity northwest \
                \( window.png products.png -border 6 +append \) \
                \( login.png \( file.png help.png -border 6 -append \) tray.png -border 6 +append \) \
                \( preferences.png about.png -border 6 +append \) \
                -append png:-
        ) | save "languages/$language"
    done
}

if [[ ${1:-} == --inside ]]; then
    work=$DESKTOP_SESSION_SHOTS
    # The pictures show the English texts and times, whatever the locale of who makes them.
    export LC_ALL=C.UTF-8
    unset LANGUAGE
    shot_"$2"
    exit 0
fi

# ---- outside: build, then one session per shot ------------------------------------------------
session=${DESKTOP_SESSION_PROGRAM:-}
if [[ -z $session ]]; then
    for candidate in "$root/../shared/desktop/desktop-session" /work/shared/desktop/desktop-session; do
        [[ -x $candidate ]] && { session=$(realpath "$candidate"); break; }
    done
fi
[[ -n $session ]] || die "desktop-session not found; set DESKTOP_SESSION_PROGRAM"
PATH=$(dirname "$session"):$PATH
export PATH

# The debug build's site is 127.0.0.1:8000, which tests and other programs on the machine may
# use at the same time (cpp-httplib's servers even share a port). Where the system lets us, each
# session gets a loopback of its own.
ip=$(command -v ip || echo /usr/sbin/ip)
isolate=(unshare --net)
((EUID == 0)) || isolate=(unshare --map-root-user --net)
if "${isolate[@]}" "$ip" link set lo up 2>/dev/null; then
    isolate+=(sh -c '"$0" link set lo up && exec "$@"' "$ip")
else
    isolate=()
fi

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target fennatrope-agent fennatrope-test-site
mkdir -p "$docs"

wanted=("$@")
((${#wanted[@]})) || wanted=("${shots[@]%%:*}")
for name in "${wanted[@]}"; do
    tray="" screen=1024x768
    for s in "${shots[@]}"; do
        IFS=: read -r shot t size <<<"$s"
        [[ $shot == "$name" ]] && { tray=$t; screen=${size:-$screen}; }
    done
    [[ -n $tray ]] || die "unknown shot $name (known: ${shots[*]%%:*})"
    work=$(mktemp -d)
    # The session's own pictures and logs stay in a scratch folder; only the crops go to docs/.
    "${isolate[@]}" "$session" --tray "$tray" --screen "${screen}x24" --screenshot-dir "$work" \
        -- "$root/$me" --inside "$name" \
        || { rm -rf "$work"; die "shot $name failed"; }
    rm -rf "$work"
done
