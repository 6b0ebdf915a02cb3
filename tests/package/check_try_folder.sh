#!/usr/bin/env bash
# Starts each build's try folder in the unpacked release package as a person does, and uses
# the tester and the monitor it opens (try_folder_test.cpp): first the 32-bit one, then the
# 64-bit one.
# Usage: check_try_folder.sh <unpacked package> <wine-run> <try_folder_test.exe>
set -euo pipefail
unpacked=$1 wine_run=$2 try_folder_test=$3
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
failed=0
for machine in x86 x64; do
  echo "== $machine/try"
  "$wine_run" "$try_folder_test" "$(winepath -w "$top/$machine/try")" || failed=1
done
exit $failed
