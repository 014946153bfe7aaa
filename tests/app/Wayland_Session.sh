#!/usr/bin/env bash
# A headless Wayland desktop for one test command:
#   Wayland_Session.sh --tray-host TRAY_HOST --notify-server NOTIFY_SERVER [--no-tray]
#                      [--size WxH] [--screenshot-dir DIR] -- COMMAND...
# starts a private D-Bus session bus, weston on its headless backend (no X server, no input
# devices), the D-Bus notification area TRAY_HOST (tray_host serve; left out with --no-tray) and
# the notification service NOTIFY_SERVER, then runs COMMAND in a process group of its own with
#   WAYLAND_DISPLAY, XDG_RUNTIME_DIR (private to this session), DBUS_SESSION_BUS_ADDRESS,
#   QT_QPA_PLATFORM=wayland, XDG_SESSION_TYPE=wayland and no DISPLAY;
#   WAYLAND_SESSION          this script, for the commands below;
#   WAYLAND_SESSION_DIR      the session's folder: tray.out (the tray host's events), notify.out
#                            (the notification service's), notify.in (a pipe to its standard
#                            input: "invoke ID ACTION" clicks notification ID), weston.log.
# It exits with COMMAND's status and stops everything it started, by PID, also when COMMAND
# fails or a signal arrives. Every wait for a service is bounded (WAYLAND_SESSION_TIMEOUT
# seconds, 20 by default).
#
# Inside a session:
#   Wayland_Session.sh windows    one line per mapped top-level window, as the compositor sees
#                                 it: "X Y W H APP_ID TITLE" (the size holds Qt's own frame)
#   Wayland_Session.sh shot NAME  saves a screenshot as NAME.png in the screenshot folder
set -uo pipefail

limit=${WAYLAND_SESSION_TIMEOUT:-20}

windows() {
    [[ -n ${WAYLAND_DISPLAY:-} ]] || { echo "$0 windows: not inside a Wayland session" >&2; return 2; }
    # weston's scene graph: a view line naming the window, then its position line.
    timeout "$limit" weston-debug scene-graph 2>/dev/null | awk '
        /role xdg_toplevel,/ && / top-level window / {
            line = $0
            sub(/.* top-level window \047/, "", line)
            title = line; sub(/\047 of .*/, "", title)
            app = line; sub(/.*\047 of /, "", app); sub(/, 0x[0-9a-f]+\):$/, "", app)
            pending = 1; next
        }
        pending && /position:/ {
            sub(/->/, " "); gsub(/[(),]/, " ")
            printf "%d %d %d %d %s %s\n", $2, $3, $4 - $2, $5 - $3, app, title
            pending = 0
        }'
}

shot() {
    local name=${1:?screenshot name}
    [[ -n ${WAYLAND_SESSION_SHOTS:-} ]] || { echo "$0 shot: no --screenshot-dir" >&2; return 2; }
    local scratch
    scratch=$(mktemp -d "${WAYLAND_SESSION_DIR:-/tmp}/shot.XXXXXX") || return 1
    # weston-screenshooter names its file after the time, in the folder it runs in.
    (cd "$scratch" && timeout "$limit" weston-screenshooter) &&
        mv "$scratch"/*.png "$WAYLAND_SESSION_SHOTS/$name.png"
    local status=$?
    rm -rf "$scratch"
    return "$status"
}

case ${1:-} in
windows) windows; exit ;;
shot) shift; shot "$@"; exit ;;
esac

usage() {
    echo "usage: $0 --tray-host PROG --notify-server PROG [--no-tray] [--size WxH]" \
         "[--screenshot-dir DIR] -- COMMAND..." >&2
    exit 2
}
tray_host= notify_server= with_tray=1 size=1024x768 shots=
while (($#)) && [[ $1 != -- ]]; do
    case $1 in
    --tray-host) tray_host=${2:-}; shift 2 || usage ;;
    --notify-server) notify_server=${2:-}; shift 2 || usage ;;
    --no-tray) with_tray=0; shift ;;
    --size) size=${2:-}; shift 2 || usage ;;
    --screenshot-dir) shots=${2:-}; shift 2 || usage ;;
    *) usage ;;
    esac
done
(($# > 1)) && [[ -n $tray_host && -n $notify_server && $size =~ ^[0-9]+x[0-9]+$ ]] || usage
shift
for program in weston weston-debug dbus-daemon setsid; do
    command -v "$program" >/dev/null || {
        echo "$0: $program is missing (scripts/install-deps.sh test installs it)" >&2
        exit 2
    }
done
if [[ -n $shots ]]; then
    mkdir -p "$shots" && shots=$(cd "$shots" && pwd) || exit 2
fi

# Nothing of the caller's desktop may leak in: the command sees this session only.
unset DISPLAY WAYLAND_SOCKET XAUTHORITY DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
dir=$(mktemp -d "${TMPDIR:-/tmp}/wayland-session.XXXXXX") || exit 1
chmod 700 "$dir"

pids=() command_pid=
stop() {
    local pid deadline
    if [[ -n $command_pid ]]; then
        kill -TERM -- "-$command_pid" 2>/dev/null
        deadline=$((SECONDS + 5))
        while kill -0 -- "-$command_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
        kill -KILL -- "-$command_pid" 2>/dev/null
    fi
    exec 4>&-
    # Newest first: the services go before the compositor and the bus they use.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill -TERM "$pid" 2>/dev/null || continue
        deadline=$((SECONDS + 5))
        while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() {
    echo "$0: $*" >&2
    for log in "$dir"/*.log "$dir"/*.out; do
        [[ -s $log ]] && { echo "--- ${log##*/}:" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}
# wait_for WHAT PID COMMAND...: polls COMMAND while the service PID lives.
wait_for() {
    local what=$1 pid=$2 deadline=$((SECONDS + limit))
    shift 2
    until "$@" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || fail "$what ended while starting"
        ((SECONDS < deadline)) || fail "$what not ready within $limit s"
        sleep 0.05
    done
}

export XDG_RUNTIME_DIR=$dir
dbus-daemon --session --nofork --nopidfile --address="unix:path=$dir/bus" \
    --print-address=3 3>"$dir/bus.address" >"$dir/dbus.log" 2>&1 &
pids+=($!)
wait_for "the session bus" "${pids[-1]}" test -s "$dir/bus.address"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# --debug opens the scene graph and the screenshooter to every client: this compositor serves
# the test alone.
socket=wayland-test
weston --backend=headless-backend.so --socket="$socket" --width="${size%x*}" \
    --height="${size#*x}" --use-pixman --no-config --idle-time=0 --debug \
    --log="$dir/weston.log" >"$dir/weston.out" 2>&1 &
pids+=($!)
export WAYLAND_DISPLAY=$socket
wait_for "weston" "${pids[-1]}" test -S "$dir/$socket"
# The desktop shell's panel shows that the shell client has started as well.
panel_shown() { timeout 5 weston-debug scene-graph 2>/dev/null | grep -q 'panel for output'; }
wait_for "weston's desktop shell" "${pids[-1]}" panel_shown

if ((with_tray)); then
    "$tray_host" serve >"$dir/tray.out" 2>&1 &
    pids+=($!)
    wait_for "the tray host" "${pids[-1]}" grep -qx ready "$dir/tray.out"
fi
mkfifo "$dir/notify.in"
"$notify_server" <"$dir/notify.in" >"$dir/notify.out" 2>&1 &
pids+=($!)
# Held open here, so the service keeps reading whoever else writes to it.
exec 4>"$dir/notify.in"
wait_for "the notification service" "${pids[-1]}" grep -qx ready "$dir/notify.out"

export QT_QPA_PLATFORM=wayland XDG_SESSION_TYPE=wayland
WAYLAND_SESSION=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
export WAYLAND_SESSION WAYLAND_SESSION_DIR=$dir WAYLAND_SESSION_SHOTS=$shots
# A group of its own, so that whatever the command leaves running is stopped with it.
setsid "$@" 4>&- &
command_pid=$!
wait "$command_pid"
status=$?
exit "$status"
