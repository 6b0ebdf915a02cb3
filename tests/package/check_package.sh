#!/usr/bin/env bash
# Checks that the unpacked release package holds what a host programmer needs: every listed
# entry, the virtual interface in its own folder and in try/ only (never in bin/, which is for
# real use), and every binary in x86/ or x64/, a PE file of that machine, carrying its version
# resource and needing no MinGW runtime DLL beside it, and the import libraries there, MinGW's
# and MSVC's, made for the same machine.
# Usage: check_package.sh <unpacked package> <objdump that reads both machines> <wine-run>
#                         <version_of.exe> <expected entry>...
set -euo pipefail
unpacked=$1 objdump=$2 wine_run=$3 version_of=$4; shift 4
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
listing=$(cd "$top" && find . -type f | sed 's|^\./||')
missing=0
for entry in "$@"; do
  if ! grep -qx "$entry" <<<"$listing"; then
    echo "missing from the package: $entry"
    missing=1
  fi
done
if grep -E '/FTD2XX\.DLL$' <<<"$listing" | grep -qvE '/(virtual-interface|try)/FTD2XX\.DLL$'; then
  echo "FTD2XX.DLL stands outside virtual-interface/ and try/, where it would be picked up by accident"
  missing=1
fi
[ "$missing" -eq 0 ] && echo "the package holds all $# entries"

mapfile -t binaries < <(find "$top" -iname '*.dll' -o -iname '*.exe' | sort)
"$wine_run" "$version_of" "${binaries[@]}" || missing=1
for binary in "${binaries[@]}"; do
  name=${binary#"$top"/}
  machine=$(machine_of "$name") || { echo "$name stands outside x86/ and x64/"; missing=1; continue; }
  expect_format "$binary" "pei-$machine" || missing=1
  # MinGW's runtime DLLs are all named lib*.dll (libstdc++-6, libgcc_s_dw2-1, libwinpthread-1);
  # Windows' own DLLs never are.
  runtime=$("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p' | grep -i '^lib.*\.dll$' || true)
  if [ -n "$runtime" ]; then
    echo "$name needs a MinGW runtime DLL beside it: $runtime"
    missing=1
  fi
done
# MinGW's import library holds objects of its machine. MSVC's holds a few too (the import
# descriptor) beside one short import member per export, which objdump reads as a PE file.
for import_library in "$top"/x*/lib/*.a; do
  expect_format "$import_library" "pe-$(machine_of "${import_library#"$top"/}")" || missing=1
done
for import_library in "$top"/x*/lib/*.lib; do
  machine=$(machine_of "${import_library#"$top"/}")
  expect_format "$import_library" "pe-$machine" "pei-$machine" || missing=1
done
exit $missing
