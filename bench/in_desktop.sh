# Sourced by the benchmark scripts that measure on a virtual desktop.
# shellcheck shell=bash

# in_desktop SCRIPT ARGUMENT...: unless the first ARGUMENT is --inside (the script already runs
# on the desktop), runs SCRIPT --inside ARGUMENT... inside desktop-session with a D-Bus tray, in
# place of this shell.
in_desktop() {
    local script=$1; shift
    [[ ${1:-} == --inside ]] && return 0
    local session=${DESKTOP_SESSION_PROGRAM:-} candidate
    for candidate in "$(command -v desktop-session || true)" \
                     "$(dirname "$script")/../../shared/desktop/desktop-session" \
                     /work/shared/desktop/desktop-session; do
        [[ -z $session && -n $candidate && -x $candidate ]] && session=$candidate
    done
    [[ -n $session ]] || {
        echo "$(basename "$script"): desktop-session not found (set DESKTOP_SESSION_PROGRAM)" >&2
        exit 2
    }
    PATH="$(dirname "$session"):$PATH"
    export PATH
    exec "$session" --tray sni -- "$script" --inside "$@"
}
