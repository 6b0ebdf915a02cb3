#!/usr/bin/env bash
# Runs clang-tidy on every file of the project that one build compiles, with that build's
# own flags, several files at a time; the checks are in .clang-tidy at the top. Fails on any
# finding.
#
# clang is told the build compiler's target and is given that compiler's C++ library
# headers: for the MinGW build that is i686-w64-mingw32 and its "posix" libstdc++, which
# clang would not find on its own.
#
# Usage: clang-tidy.sh <build folder> [files checked at once]
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${2:-}
source "$root/static-checks/compile-database.sh"
# The release the checks in .clang-tidy are named for, and the one the packages install.
tidy=clang-tidy-22

# The C++ library's include folders, as the build's compiler lists them.
cxx_library_folders() {
  echo | "$(build_compiler)" -x c++ -E -v - 2>&1 |
    sed -n '/#include <...>/,/^End/p' | grep '/c++' | sed 's/^ *//'
}

extra=(--extra-arg-before="--target=$(build_target)" --extra-arg=-nostdinc++)
while read -r folder; do
  extra+=(--extra-arg="-isystem$folder")
done < <(cxx_library_folders)

# Checks one file; prints its findings only when it has some.
tidy_one() {
  local output
  if output=$("$tidy" -p "$build" --quiet "${extra[@]}" "$1" 2>&1); then return 0; fi
  echo "== $1"
  grep -vE '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' <<<"$output"
  return 1
}
# xargs runs tidy_one in child shells: they get it and its arguments through the environment.
export -f tidy_one
export build tidy
extra_lines=$(printf '%s\n' "${extra[@]}")
export extra_lines

mapfile -t files < <(project_files)
echo "clang-tidy $("$tidy" --version | sed -n 's/.*version //p'): ${#files[@]} files of $database"
printf '%s\n' "${files[@]}" |
  xargs -d '\n' -n 1 -P "$(jobs)" bash -c 'mapfile -t extra <<<"$extra_lines"; tidy_one "$1"' _ ||
  { echo "clang-tidy: findings above"; exit 1; }
echo "clang-tidy: no findings"
