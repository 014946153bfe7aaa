#!/bin/bash
# Runs one desktop test in a fresh virtual desktop:
#   Desktop_Session.sh SESSION_PROGRAM [SESSION_OPTION...] -- COMMAND...
# The virtual desktop's D-Bus tray host now and then dies while it starts (a race inside the
# host, a few starts in a hundred, more when two desktops start at once). That says nothing
# about the program under test, so a desktop whose COMMAND never ran is started again, up to
# three times. A COMMAND that ran is never repeated: its status is the test's.
set -u
session=$1; shift
options=()
while (($#)) && [[ $1 != -- ]]; do options+=("$1"); shift; done
(($# > 1)) || { echo "usage: $0 SESSION_PROGRAM [OPTION...] -- COMMAND..." >&2; exit 2; }
shift

marks=$(mktemp -d "${TMPDIR:-/tmp}/desktop-test.XXXXXX") || exit 1
child=
# A time-out or Ctrl-C reaches the desktop too, which then stops everything it started.
trap '[[ -n $child ]] && kill -TERM "$child" 2>/dev/null; wait; rm -rf "$marks"; exit 143' TERM INT HUP
trap 'rm -rf "$marks"' EXIT

for attempt in 1 2 3; do
    "$session" "${options[@]}" -- /bin/sh -c 'touch "$0" && exec "$@"' "$marks/ran" "$@" &
    child=$!
    wait "$child"; status=$?
    child=
    [[ -e $marks/ran ]] && exit "$status"
    echo "$0: the virtual desktop did not start (status $status), attempt $attempt of 3" >&2
done
exit "$status"
