#!/usr/bin/env bash
# Checks that the package, its npm package, and the debug ZIP and the NuGet package beside it
# carry the project's licence: the repository's LICENSE at the package's root, in the npm
# package, whose package.json names the same licence as the file's first line does, at the
# debug ZIP's root, and in the NuGet package, whose manifest names it as its licence
# expression.
# Usage: check_licence.sh <unpacked package> <the repository's LICENSE> <debug ZIP>
set -euo pipefail
unpacked=$1 licence=$2 debug_zip=$3
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_packed "$work" "$debug_zip"
npm=$work/npm
ok=0
cmp -s "$licence" "$top/LICENSE" || { echo "the package's LICENSE is not the repository's"; ok=1; }
cmp -s "$licence" "$npm/package/LICENSE" ||
  { echo "the npm package's LICENSE is not the repository's"; ok=1; }
cmp -s "$licence" "$work"/debug/Lumivar-*/LICENSE ||
  { echo "the debug ZIP's LICENSE is not the repository's"; ok=1; }
cmp -s "$licence" "$work/nuget/LICENSE" ||
  { echo "the NuGet package's LICENSE is not the repository's"; ok=1; }
named=$(node -p "require('$npm/package/package.json').license")
in_file=$(head -n 1 "$licence")
[ "$in_file" = "$named License" ] ||
  { echo "the npm package's package.json names the licence $named; LICENSE says $in_file"; ok=1; }
expression=$(sed -n 's|.*<license type="expression">\(.*\)</license>.*|\1|p' "$work/nuget/Lumivar.nuspec")
[ "$in_file" = "$expression License" ] ||
  { echo "the NuGet package's manifest names the licence expression '$expression'; LICENSE says $in_file"; ok=1; }
[ "$ok" -eq 0 ] &&
  echo "the package, its npm package, the debug ZIP and the NuGet package carry the $named licence"
exit $ok
