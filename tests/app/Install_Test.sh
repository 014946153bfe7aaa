#!/usr/bin/env bash
# "cmake --install" puts the program, a valid desktop entry and the icon set where desktops look.
#   Install_Test.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -x $prefix/bin/fennatrope-agent ]] || fail "no program in bin/"
entry=$prefix/share/applications/fennatrope-agent.desktop
[[ -f $entry ]] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Icon=fennatrope-agent' "$entry" || fail "the entry names another icon"
for size in 16 22 24 32 48 64 128 256; do
    [[ -f $prefix/share/icons/hicolor/${size}x$size/apps/fennatrope-agent.png ]] || fail "no ${size}px icon"
done
echo PASS
