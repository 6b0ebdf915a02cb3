#!/usr/bin/env bash
# Builds the release package from a built tree (the other bitness's build beside it) and
# checks that it holds what a host programmer needs: the virtual interface kept in a folder
# of its own, and every binary in x86/ or x64/, a PE file of that machine, carrying its
# version resource and needing no MinGW runtime DLL beside it, and the import library there
# made for the same machine.
# Usage: check_package.sh <build folder> <objdump that reads both machines> <wine-run>
#                         <version_of.exe> <expected entry>...
set -euo pipefail
build=$1 objdump=$2 wine_run=$3 version_of=$4; shift 4
rm -f "$build"/../package/Lumivar-*.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/../package/Lumivar-*.zip)
listing=$(cmake -E tar tf "$zip")
missing=0
for entry in "$@"; do
  if ! grep -qx "Lumivar-[0-9.]*/$entry" <<<"$listing"; then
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
# machine_of <path in the package>: the machine its folder is for, as objdump names it.
machine_of() {
  case $1 in
    x86/*) echo i386 ;;
    x64/*) echo x86-64 ;;
    *) return 1 ;;
  esac
}
# expect_format <file> <format>: every object in the file (one in a PE file, one per member
# of an import library) is of that format.
expect_format() {
  local formats
  formats=$("$objdump" -f "$1" | sed -n 's/.*file format //p' | sort -u)
  [ "$formats" = "$2" ] && return 0
  echo "${1#"$unpacked"/Lumivar-*/} is not all $2: $formats"
  return 1
}
mapfile -t binaries < <(find "$unpacked" -iname '*.dll' -o -iname '*.exe' | sort)
"$wine_run" "$version_of" "${binaries[@]}" || missing=1
for binary in "${binaries[@]}"; do
  name=${binary#"$unpacked"/Lumivar-*/}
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
for import_library in "$unpacked"/Lumivar-*/x*/lib/*.a; do
  expect_format "$import_library" "pe-$(machine_of "${import_library#"$unpacked"/Lumivar-*/}")" ||
    missing=1
done
exit $missing
