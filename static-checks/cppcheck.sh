#!/usr/bin/env bash
# Runs cppcheck on every file of the project that one build compiles, with that build's
# defines and include folders; fails on any finding. Its options are all here; suppressions
# that hold for a whole kind of finding are in cppcheck-suppressions.txt beside this script,
# single ones inline (`// cppcheck-suppress <id>`), each with its reason.
#
# A MinGW build is checked as 32-bit Windows with char strings (win32A), with cppcheck's
# knowledge of the Windows API; a native build as the machine it runs on, with POSIX's.
#
# Usage: cppcheck.sh <build folder> [files checked at once]
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${2:-}
source "$root/static-checks/compile-database.sh"

case "$(build_target)" in
  *mingw*) platform=(--platform=win32A --library=windows) ;;
  *) platform=(--platform=native --library=posix) ;;
esac

filters=()
while read -r file; do filters+=(--file-filter="$file"); done < <(project_files)

echo "$(cppcheck --version): ${#filters[@]} files of $database"
# From the build folder, so that the files (outside it) are named by their full paths, as the
# filters and the suppressions name them.
cd "$build"
cppcheck --project="$database" "${filters[@]}" "${platform[@]}" --library=googletest \
  --std=c++17 --enable=warning,style,performance,portability \
  --inline-suppr --suppressions-list="$root/static-checks/cppcheck-suppressions.txt" \
  --error-exitcode=1 --quiet -j "$(jobs)" \
  --template='{file}:{line}:{column}: {severity}: {message} [{id}]' ||
  { echo "cppcheck: findings above"; exit 1; }
echo "cppcheck: no findings"
