#!/usr/bin/env bash
# Strips a copy of a DLL and runs the runtime check on it: the check must fail, with the
# message that says the copy has no symbols to read.
# Usage: check_refuses_stripped_library.sh <dll> <stripped copy> <check> <strip> <nm> <objdump>
set -uo pipefail
dll=$1 stripped=$2 check=$3 strip=$4 nm=$5 objdump=$6
"$strip" --strip-all -o "$stripped" "$dll" || { echo "the copy cannot be stripped"; exit 1; }
output=$(bash "$check" "$stripped" "$nm" "$objdump")
status=$?
echo "$output"
if [ "$status" -eq 0 ]; then
  echo "the runtime check passed a stripped library (exit status 0)"
  exit 1
fi
grep -qF "$(basename "$stripped") has no symbols to read" <<<"$output" ||
  { echo "the runtime check failed for another reason than the missing symbols"; exit 1; }
