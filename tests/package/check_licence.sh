#!/usr/bin/env bash
# Checks that the package and its npm package carry the project's licence: the repository's
# LICENSE at the package's root and in the npm package, whose package.json names the same
# licence as the file's first line does.
# Usage: check_licence.sh <unpacked package> <the repository's LICENSE>
set -euo pipefail
unpacked=$1 licence=$2
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_packed "$work"
npm=$work/npm
ok=0
cmp -s "$licence" "$top/LICENSE" || { echo "the package's LICENSE is not the repository's"; ok=1; }
cmp -s "$licence" "$npm/package/LICENSE" ||
  { echo "the npm package's LICENSE is not the repository's"; ok=1; }
named=$(node -p "require('$npm/package/package.json').license")
in_file=$(head -n 1 "$licence")
[ "$in_file" = "$named License" ] ||
  { echo "the npm package's package.json names the licence $named; LICENSE says $in_file"; ok=1; }
[ "$ok" -eq 0 ] && echo "the package and its npm package carry the $named licence"
exit $ok
