#!/usr/bin/env bash
# Makes the screenshots under docs/ in the virtual desktop (desktop-session). Rerun it after a
# widget changes; it builds what it needs first.
#   tools/screenshots.sh [SHOT...]     default: every shot; see "shots" below for the names
# BUILD_DIR (default build) is the build folder; DESKTOP_SESSION_PROGRAM overrides where
# desktop-session is looked for.
#
# To add a shot: write a function shot_NAME that runs inside the session (start the scene, wait
# for its window, call crop_window), and add "NAME:TRAY" to the shots list.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
me=tools/screenshots.sh
build=$(realpath -m "${BUILD_DIR:-build}")
docs=$root/docs

# NAME:TRAY, TRAY being the tray kind of the session the shot needs.
shots=(
    login_panel:xembed
    login_panel_rejected:xembed
    balloon_notification:sni
    balloon_xembed:xembed
    agent:sni
)

die() { echo "$me: $*" >&2; exit 1; }

# ---- inside the session -----------------------------------------------------------------------
scenes=$build/tools/fennatrope-shot-scenes
limit=30

wait_for() { # WHAT COMMAND...: polls COMMAND until it succeeds
    local what=$1 deadline=$((SECONDS + limit)); shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || die "no $what within $limit s"
        sleep 0.1
    done
}
window_of_type() { # TYPE [CLASS]: "X Y W H" of the first visible window of that type
    desktop-session windows "${2:-.}" | awk -v t="$1" '$6 == t { print $2, $3, $4, $5; exit }'
}
has_window() { [[ -n $(window_of_type "$@") ]]; }
start_scene() { # SCENE: runs the scene program in the background
    "$scenes" "$1" >"$DESKTOP_SESSION_SHOTS/scene.out" 2>&1 &
    wait_for "scene $1" grep -qx ready "$DESKTOP_SESSION_SHOTS/scene.out"
}
# crop NAME X Y W H: the screen's rectangle, as docs/NAME.png
crop() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 full
    ((x < 0)) && { w=$((w + x)); x=0; }
    ((y < 0)) && { h=$((h + y)); y=0; }
    sleep 0.5 # let the last paint reach the screen
    full=$(desktop-session shot "full-$name")
    convert "$full" -crop "${w}x${h}+${x}+${y}" +repage "$docs/$name.png"
    echo "$docs/$name.png"
}
# crop_window NAME TYPE CLASS [LEFT TOP RIGHT BOTTOM]: the window with a margin around it
crop_window() {
    local name=$1 x y w h
    read -r x y w h <<<"$(window_of_type "$2" "$3")"
    [[ -n ${h:-} ]] || die "no $2 window of $3"
    local l=${4:-8} t=${5:-8} r=${6:-8} b=${7:-8}
    crop "$name" $((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))
}

shot_login_panel() {
    start_scene login
    wait_for "login window" has_window NORMAL fennatrope-shot-scenes
    # The title bar of the window manager sits above the window's own area.
    crop_window login_panel NORMAL fennatrope-shot-scenes 4 30 4 4
}

shot_login_panel_rejected() {
    start_scene login-rejected
    wait_for "login window" has_window NORMAL fennatrope-shot-scenes
    crop_window login_panel_rejected NORMAL fennatrope-shot-scenes 4 30 4 4
}

shot_balloon_notification() {
    # The notification (top right) and the icon in the bar (top left) are far apart: the shot is
    # the top strip of the screen.
    start_scene balloon
    wait_for "notification" has_window NOTIFICATION
    local x y w h
    read -r x y w h <<<"$(window_of_type NOTIFICATION)"
    crop balloon_notification 0 0 $((x + w + 10)) $((y + h + 10))
}

shot_balloon_xembed() {
    start_scene balloon
    wait_for "balloon" has_window TOOLTIP fennatrope-shot-scenes
    local x y w h
    read -r x y w h <<<"$(window_of_type TOOLTIP fennatrope-shot-scenes)"
    # Down to the bottom of the screen, where the tray holds the icon.
    local bottom
    bottom=$(xwininfo -root | awk '/Height:/ { print $2 }')
    crop balloon_xembed $((x - 40)) $((y - 10)) $((w + 50 + 30)) $((bottom - y + 10))
}

# The real agent in debug mode against the demo site: docs/main_window.png (signed in),
# docs/products_feed.png and docs/about_box.png (with a newer version published).
shot_agent() {
    local agent=$build/app/fennatrope-agent site=$build/tools/fennatrope-test-site
    local config=$DESKTOP_SESSION_SHOTS/config
    mkdir -p "$config" && chmod 700 "$config"
    local major minor token
    major=$(sed -n 's/^#define FENNATROPE_VERSION_MAJOR //p' "$build/generated/Build_Config.h")
    minor=$(sed -n 's/^#define FENNATROPE_VERSION_MINOR //p' "$build/generated/Build_Config.h")
    token=$(sed -n 's/^#define FENNATROPE_VALIDATE_TOKEN "\(.*\)"$/\1/p' "$build/generated/Build_Config.h")
    printf '<AGENT_VERSION><MAJOR>%s</MAJOR><MINOR>%s</MINOR><VALIDATE_XML>%s</VALIDATE_XML></AGENT_VERSION>\n' \
        "$major" $((minor + 1)) "$token" >"$build/app/agentversion.xml"
    "$site" --port 8000 --user demo:demo --notifications 6 --products 12 >"$DESKTOP_SESSION_SHOTS/site.out" 2>&1 &
    wait_for "demo site" grep -q listening "$DESKTOP_SESSION_SHOTS/site.out"
    XDG_CONFIG_HOME=$config "$agent" Debug >"$DESKTOP_SESSION_SHOTS/agent.out" 2>&1 &
    wait_for "agent window" has_window NORMAL fennatrope-agent
    local win
    win=$(desktop-session windows fennatrope-agent | awk '$6 == "NORMAL" { print $1; exit }')
    xdotool windowactivate --sync "$win"
    xdotool type --delay 30 demo
    xdotool key Tab
    xdotool type --delay 30 demo
    xdotool key Return
    wait_for "sign-in" test -s "$config/Fennatrope/demo_notifications.txt"
    crop_window main_window NORMAL fennatrope-agent 4 30 4 4
    xdotool key ctrl+Tab
    crop_window products_feed NORMAL fennatrope-agent 4 30 4 4
    xdotool key --delay 200 alt+h Return
    wait_for "About box" sh -c "desktop-session windows fennatrope-agent | grep -q ' About\$'"
    local x y w h
    read -r x y w h <<<"$(desktop-session windows fennatrope-agent | awk '$NF == "About" { print $2, $3, $4, $5; exit }')"
    crop about_box $((x - 4)) $((y - 30)) $((w + 8)) $((h + 34))
}

if [[ ${1:-} == --inside ]]; then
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

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target fennatrope-shot-scenes fennatrope-agent fennatrope-test-site
mkdir -p "$docs"

wanted=("$@")
((${#wanted[@]})) || wanted=("${shots[@]%%:*}")
for name in "${wanted[@]}"; do
    tray=""
    for s in "${shots[@]}"; do [[ ${s%%:*} == "$name" ]] && tray=${s#*:}; done
    [[ -n $tray ]] || die "unknown shot $name (known: ${shots[*]%%:*})"
    work=$(mktemp -d)
    # The session's own pictures and logs stay in a scratch folder; only the crops go to docs/.
    "$session" --tray "$tray" --screenshot-dir "$work" -- "$root/$me" --inside "$name" \
        || { rm -rf "$work"; die "shot $name failed"; }
    rm -rf "$work"
done
