#!/usr/bin/env bash
# Every text the sources mark for translation is in each .ts file, and translated: lupdate run
# over the sources into a copy leaves the copy as it was, and lrelease finds nothing unfinished.
# A text added, changed or removed in the code without "--target update_translations" fails here.
#   Translations_Test.sh LUPDATE LRELEASE "LUPDATE OPTIONS" TS_FILES... -- SOURCES...
set -euo pipefail
lupdate=${1:?lupdate}
lrelease=${2:?lrelease}
read -r -a options <<<"${3:?lupdate options}"
shift 3
ts_files=()
while (($#)) && [[ $1 != -- ]]; do ts_files+=("$1"); shift; done
shift
sources=("$@")
((${#ts_files[@]})) || { echo "FAIL: no .ts file" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "${ts_files[@]}"; do
    name=$(basename "$ts")
    cp "$ts" "$work/$name"
    "$lupdate" "${options[@]}" "${sources[@]}" -ts "$work/$name" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log" >&2; exit 1; }
    if ! cmp -s "$ts" "$work/$name"; then
        echo "FAIL: $name does not match the sources; run the update_translations target:" >&2
        diff -u "$ts" "$work/$name" >&2 || true
        status=1
    fi
    "$lrelease" "$ts" -qm "$work/out.qm" >"$work/lrelease.log" 2>&1 ||
        { cat "$work/lrelease.log" >&2; exit 1; }
    # "Generated 97 translation(s) (97 finished and 0 unfinished)", and "Ignored N untranslated
    # source text(s)" for messages without any translation.
    if grep -q 'Ignored' "$work/lrelease.log" || ! grep -q ' 0 unfinished)' "$work/lrelease.log"; then
        echo "FAIL: $name has untranslated texts:" >&2
        cat "$work/lrelease.log" >&2
        status=1
    fi
done
((status == 0)) && echo PASS
exit $status
