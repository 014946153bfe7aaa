#!/usr/bin/env bash
# The pre-commit hook that configuring installs: into a plain checkout, never over a hook that is
# there, never into a worktree's or another hooks folder, and never failing the configure.
#   Git_Hook_Test.sh CMAKE GIT_HOOK_CMAKE
set -euo pipefail
cmake=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_CONFIG_NOSYSTEM=1 HOME=$work GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t \
    GIT_COMMITTER_EMAIL=t@t

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
checkout() {
    mkdir -p "$1/scripts"
    printf '#!/bin/sh\n' >"$1/scripts/pre-commit"
    chmod +x "$1/scripts/pre-commit"
    git init -q "$1"
}
configure() { "$cmake" -DSOURCE_DIR="$1" -P "$script" || fail "the configure failed in $1"; }

# A plain checkout gets the link, relative to the hooks folder.
checkout "$work/plain"
configure "$work/plain"
[[ $(readlink "$work/plain/.git/hooks/pre-commit") == ../../scripts/pre-commit ]] ||
    fail "no hook in a plain checkout"
[[ -x $work/plain/.git/hooks/pre-commit ]] || fail "the hook does not lead to the script"

# A hook of one's own stays as it is.
checkout "$work/own"
printf 'mine\n' >"$work/own/.git/hooks/pre-commit"
configure "$work/own"
[[ $(cat "$work/own/.git/hooks/pre-commit") == mine ]] || fail "a hook of one's own was replaced"

# A worktree's .git is a file: the repository's hooks are not touched from there.
checkout "$work/repo"
git -C "$work/repo" commit -q --allow-empty -m start
git -C "$work/repo" worktree add -q "$work/tree"
rm -f "$work/repo/.git/hooks/pre-commit"
configure "$work/tree"
[[ ! -e $work/repo/.git/hooks/pre-commit ]] || fail "a worktree installed the repository's hook"

# Hooks kept elsewhere, a tarball without .git, and a hooks folder that cannot be made.
checkout "$work/elsewhere"
git -C "$work/elsewhere" config core.hooksPath "$work/hooks"
configure "$work/elsewhere"
[[ ! -e $work/elsewhere/.git/hooks/pre-commit && ! -e $work/hooks ]] ||
    fail "a hook went past core.hooksPath"
mkdir -p "$work/tarball/scripts"
configure "$work/tarball"
[[ ! -e $work/tarball/.git ]] || fail "a tarball got a .git"
checkout "$work/blocked"
rm -rf "$work/blocked/.git/hooks"
touch "$work/blocked/.git/hooks"
configure "$work/blocked"
echo "all cases passed"
