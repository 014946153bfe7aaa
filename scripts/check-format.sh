#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it (.clang-format).
#   scripts/check-format.sh          every tracked source
#   scripts/check-format.sh --staged the sources staged for the next commit (the pre-commit hook)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --staged ]]; then
    mapfile -t files < <(git diff --cached --name-only --diff-filter=ACMR -- '*.cpp' '*.h')
else
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
((${#files[@]} == 0)) && exit 0
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "check-format: run clang-format -i on the files above" >&2
    exit 1
fi
