#!/usr/bin/env bash
# Builds the release package from a built tree and checks that it holds what a host
# programmer needs, with the virtual interface kept in a folder of its own, and every
# binary in it a PE file of the build's own machine, carrying its version resource and
# needing no MinGW runtime DLL beside it.
# Usage: check_package.sh <build folder> <platform: win32|win64> <objdump> <PE format>
#                         <wine-run> <version_of.exe> <expected entry>...
set -euo pipefail
build=$1 platform=$2 objdump=$3 format=$4 wine_run=$5 version_of=$6; shift 6
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/package/Lumivar-*-"$platform".zip)
listing=$(cmake -E tar tf "$zip")
missing=0
for entry in "$@"; do
  if ! grep -qx "Lumivar-[0-9.]*-$platform/$entry" <<<"$listing"; then
    echo "missing from the package: $entry"
    missing=1
  fi
done
if grep -E '/FTD2XX\.DLL$' <<<"$listing" | grep -qv '/virtual-interface/FTD2XX\.DLL$'; then
  echo "FTD2XX.DLL stands outside virtual-interface/, where it would be picked up by accident"
  missing=1
fi
[ "$missing" -eq 0 ] && echo "the package holds all $# entries"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
cmake -E chdir "$unpacked" cmake -E tar xf "$zip"
mapfile -t binaries < <(find "$unpacked" -iname '*.dll' -o -iname '*.exe' | sort)
"$wine_run" "$version_of" "${binaries[@]}" || missing=1
# MinGW's runtime DLLs are all named lib*.dll (libstdc++-6, libgcc_s_dw2-1, libwinpthread-1);
# Windows' own DLLs never are.
for binary in "${binaries[@]}"; do
  if ! "$objdump" -f "$binary" | grep -q "file format $format\$"; then
    echo "${binary#"$unpacked"/} is not a $format file: $("$objdump" -f "$binary" | grep -o 'file format .*')"
    missing=1
  fi
  runtime=$("$objdump" -p "$binary" | sed -n 's/^\s*DLL Name: //p' | grep -i '^lib.*\.dll$' || true)
  if [ -n "$runtime" ]; then
    echo "${binary#"$unpacked"/} needs a MinGW runtime DLL beside it: $runtime"
    missing=1
  fi
done
exit $missing
