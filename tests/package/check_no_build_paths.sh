#!/usr/bin/env bash
# Checks that no file the package ships names a folder of the machine it was built on: every
# file of the package, the files inside its npm package and the NuGet package, and those of the debug ZIP, read as
# bytes (an import library's members are read with it, their names too), for each given folder
# as written, in UTF-16 as resources hold text, and as dlltool writes a path into member and
# symbol names (every character but a letter or a digit made "_").
# Usage: check_no_build_paths.sh <unpacked package> <debug ZIP> <folder>...
set -euo pipefail
unpacked=$1 debug_zip=$2; shift 2
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unpack_packed "$work" "$debug_zip"
read_folders=("$top" "$work/npm" "$work/nuget" "$work/debug")

# The files that hold <pattern> (a Perl regular expression), named as the package names them.
files_holding() {
  grep -rlaP -- "$1" "${read_folders[@]}" |
    sed -e "s|^$top/||" -e "s|^$work/npm/|node/lumivar-*.tgz:|" -e "s|^$work/nuget/|Lumivar.*.nupkg:|" \
        -e "s|^$work/debug/[^/]*/|debug ZIP:|" |
    sort
}

# as_pattern <text> <after each byte>: the text's bytes as a Perl regular expression, each
# byte followed by what is given ("" for the text as written, '\x00' for UTF-16).
as_pattern() {
  local byte
  for byte in $(printf %s "$1" | od -An -v -tx1); do
    printf '\\x%s%s' "$byte" "$2"
  done
}

# expect_unnamed <what> <pattern>: no shipped file holds the pattern.
expect_unnamed() {
  local holding
  holding=$(files_holding "$2")
  [ -z "$holding" ] && return 0
  echo "these shipped files name $1:"
  sed 's/^/  /' <<<"$holding"
  return 1
}

clean=0
for folder in "$@"; do
  dlltool_name=$(printf %s "$folder" | tr -c 'A-Za-z0-9' _)
  expect_unnamed "$folder" "$(as_pattern "$folder" '')" || clean=1
  expect_unnamed "$folder in UTF-16" "$(as_pattern "$folder" '\x00')" || clean=1
  expect_unnamed "$folder as dlltool writes it, $dlltool_name" "$(as_pattern "$dlltool_name" '')" || clean=1
done
[ "$clean" -eq 0 ] && echo "no shipped file names $*"
exit $clean
