#!/usr/bin/env bash
# The Debian package as a distribution would take it: built by CPack with its dependencies from
# dpkg-shlibdeps, clean for lintian, valid AppStream data and desktop entry, a man page that
# documents every option of --help, an SVG icon that is the PNGs' drawing, installed into a
# fresh root, and its program started from there.
#   Package_Test.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

step "build the package (CPack, into a folder of the test's own)"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}

step "its dependencies: the linked libraries and Qt's window-system plugins"
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6gui6 libqt6dbus6 libqt6core6 libcurl4 libpugixml1v5 libstdc++6 \
    libc6 qt6-qpa-plugins; do
    [[ ", $depends," == *", $p "* || ", $depends," == *", $p,"* ]] || fail "Depends lacks $p: $depends"
done
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-wayland* ]] || fail "qt6-wayland is not recommended"
# Every dependency, versions included, is met by a package of this Debian 12 system (the
# program runs here): dpkg-checkbuilddeps checks a list against the installed packages.
printf 'Source: probe\n\nPackage: probe\nArchitecture: any\n' >"$work/control"
dpkg-checkbuilddeps -d "$depends" "$work/control" ||
    fail "the dependencies are not met on this Debian 12 system"

step "lintian: no error and no warning"
# Infos are allowed: see docs/PACKAGING.md for the ones that remain.
lint=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
((lint == 0)) || fail "lintian found errors or warnings (status $lint)"

step "install into a fresh root"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
force=--force-depends
((EUID == 0)) || force+=" --force-not-root"
# shellcheck disable=SC2086
dpkg --root="$root" $force --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg could not install the package"; }
[[ $(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' fennatrope-agent) == \
    "install ok installed" ]] || fail "the package is not installed in the fresh root"
usr=$root/usr
share=$usr/share
[[ -x $usr/bin/fennatrope-agent ]] || fail "no program in /usr/bin"
for size in 16 22 24 32 48 64 128 256; do
    [[ -f $share/icons/hicolor/${size}x$size/apps/fennatrope-agent.png ]] || fail "no ${size}px icon"
done
svg=$share/icons/hicolor/scalable/apps/fennatrope-agent.svg
[[ -f $svg ]] || fail "no scalable icon"
[[ -f $share/doc/fennatrope-agent/copyright && -f $share/doc/fennatrope-agent/changelog.gz ]] ||
    fail "no copyright or changelog"
# Nothing outside /usr: no stray build paths, no /usr/local.
outside=$(dpkg-query --admindir="$root/var/lib/dpkg" -L fennatrope-agent | grep -v -e '^/usr/' -e '^/\.$' -e '^/usr$' || true)
[[ -z $outside ]] || fail "files outside /usr: $outside"
[[ -z $(dpkg-query --admindir="$root/var/lib/dpkg" -L fennatrope-agent | grep /local/) ]] ||
    fail "files under /usr/local"

step "the desktop entry and the AppStream data"
desktop-file-validate "$share/applications/fennatrope-agent.desktop" || fail "the desktop entry is not valid"
metainfo=("$share"/metainfo/*.metainfo.xml)
[[ -f ${metainfo[0]} ]] || fail "no AppStream metainfo"
# Without --no-net it downloads every address as well: the placeholder addresses of a default
# build never answer, and neither does anything on a machine without network.
appstreamcli validate --no-net "${metainfo[0]}" || fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">fennatrope-agent.desktop</launchable>' "${metainfo[0]}" ||
    fail "the metainfo does not launch the desktop entry"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "${metainfo[0]}" || fail "the metainfo lacks release $version"

step "the installed program answers without a display"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/fennatrope-agent" --help >"$work/help.txt" ||
    fail "--help failed"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/fennatrope-agent" --version) == \
    "fennatrope-agent $version" ]] || fail "--version does not say $version"

step "the man page documents every option of --help"
page=$share/man/man1/fennatrope-agent.1.gz
[[ -f $page ]] || fail "no man page"
MANWIDTH=200 man -l "$page" >"$work/man.txt" 2>"$work/man.err" || fail "man cannot read the page"
[[ ! -s $work/man.err ]] || { cat "$work/man.err" >&2; fail "man warns about the page"; }
grep -q '^NAME' "$work/man.txt" && grep -q 'fennatrope-agent - ' "$work/man.txt" || fail "no NAME line"
grep -q "fennatrope-agent $version" "$work/man.txt" || fail "the man page is not of version $version"
options=$(grep -oE -- '--[a-z][a-z-]*' "$work/help.txt" | sort -u)
[[ -n $options ]] || fail "--help lists no option"
for o in $options; do
    grep -qF -- "$o" "$work/man.txt" || fail "the man page lacks $o"
done
for section in ENVIRONMENT FILES; do
    grep -q "^$section" "$work/man.txt" || fail "the man page has no $section section"
done
# Every place the agent keeps something of the user's.
for file in cfg.ini _notifications.txt autostart/fennatrope-agent.desktop \
    FennatropeAgent54781023h4e9x756Mutex 'desktop keyring'; do
    grep -qF -- "$file" "$work/man.txt" || fail "the man page does not name $file"
done

step "the scalable icon is the drawing of the bitmaps"
rsvg-convert -w 256 -h 256 -o "$work/svg.png" "$svg" || fail "the SVG icon cannot be rendered"
# Normalized RMSE: about 0.003 for the same drawing (edges antialiased differently); a changed
# colour or shape gives 0.1 and more.
rmse=$(compare -metric RMSE "$work/svg.png" "$share/icons/hicolor/256x256/apps/fennatrope-agent.png" \
    null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
[[ -n $rmse ]] || fail "compare gave no figure"
awk -v r="$rmse" 'BEGIN { exit !(r < 0.02) }' || fail "the SVG differs from the 256px icon (RMSE $rmse)"

step "the installed program starts (offscreen, in folders of its own)"
home=$work/home
mkdir -m 700 "$home" "$home/run"
XDG_RUNTIME_DIR=$home/run XDG_CONFIG_HOME=$home/config HOME=$home QT_QPA_PLATFORM=offscreen \
    QT_LOGGING_RULES= timeout 60 "$usr/bin/fennatrope-agent" --verbose >"$work/agent.out" 2>&1 &
agent=$!
deadline=$((SECONDS + 60))
until grep -q 'fennatrope.app: platform "offscreen"' "$work/agent.out"; do
    if ! kill -0 "$agent" 2>/dev/null || ((SECONDS > deadline)); then
        cat "$work/agent.out" >&2
        fail "the installed program did not start"
    fi
    sleep 0.1
done
kill "$agent"
wait "$agent" 2>/dev/null || true
echo PASS
