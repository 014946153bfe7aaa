#!/usr/bin/env bash
# Installs the missing Debian packages of the lists in scripts/packages.txt. As root it runs
# apt-get; otherwise it prints the exact apt-get line and fails.
#   scripts/install-deps.sh              every list
#   scripts/install-deps.sh runtime build only those lists
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list_file=$here/packages.txt
known=$(sed -n 's/^\[\([a-z]*\)\][[:space:]]*$/\1/p' "$list_file")
lists=("$@")
((${#lists[@]})) || mapfile -t lists <<<"$known"
for l in "${lists[@]}"; do
    grep -qx "$l" <<<"$known" || { echo "install-deps: no list '$l' (lists: $(echo $known))" >&2; exit 2; }
done
wanted=$(awk -v chosen=" ${lists[*]} " '
    { sub(/#.*/, "") }
    /^\[[a-z]*\][[:space:]]*$/ { name = substr($1, 2, length($1) - 2); next }
    NF && index(chosen, " " name " ") { print $1 }' "$list_file")
missing=()
for p in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0
line="apt-get install -y --no-install-recommends ${missing[*]}"
if ((EUID != 0)); then
    echo "Missing Debian packages. Install them as root with:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
