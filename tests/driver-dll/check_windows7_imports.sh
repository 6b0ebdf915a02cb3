#!/usr/bin/env bash
# Checks that a built DLL loads on Windows 7: it imports only functions listed as present in
# Windows 7's DLLs, and its header asks for no newer subsystem than Windows 7's (6.1).
# Prints what it finds. Usage: check_windows7_imports.sh <dll> <objdump> <list of imports>
set -euo pipefail
dll=$1 objdump=$2 list=$3
name=$(basename "$dll")
headers=$("$objdump" -p "$dll")
# "DLL FUNCTION", the DLL's name in capitals as the loader matches it.
# Each import is a line "<tab>vma<tab>hint name" under its "DLL Name:", up to the next table.
imports=$(awk '/DLL Name:/ { dll = toupper($3); next }
               /^[^ \t]/ { dll = "" }
               dll && /^\t[0-9a-f]+\t/ && NF == 3 { print dll, $3 }' <<<"$headers" | sort -u)
if [ -z "$imports" ]; then
  echo "$name: no imports found to check"
  exit 1
fi
known=$(grep -vE '^(#|$)' "$list" | awk '{ print toupper($1), $2 }' | sort -u)
status=0
unknown=$(comm -23 <(echo "$imports") <(echo "$known"))
if [ -n "$unknown" ]; then
  echo "$name imports what is not known to be in Windows 7:"
  echo "$unknown"
  status=1
fi
# The loader of Windows 7 refuses an image whose subsystem version is later than its own.
version=$(awk '$1 == "MajorSubsystemVersion" { a = $2 } $1 == "MinorSubsystemVersion" { b = $2 }
               END { print a "." b }' <<<"$headers")
if ! awk -v v="$version" 'BEGIN { split(v, p, "."); exit !(p[1] < 6 || (p[1] == 6 && p[2] <= 1)) }'; then
  echo "$name asks for subsystem version $version, later than Windows 7's 6.1"
  status=1
fi
[ "$status" -eq 0 ] && echo "$name: $(wc -l <<<"$imports") imports, all in Windows 7; subsystem version $version"
exit $status
