#!/usr/bin/env bash
# Checks that the unpacked release package holds what a host programmer needs: every listed
# entry and nothing unlisted, a changelog whose newest version is the package's, the
# virtual interface in its own folder and in try/ only (never in bin/, which is for
# real use), and every binary in x86/ or x64/, a PE file of that machine, carrying its version
# resource and needing no MinGW runtime DLL beside it, and the import libraries there, MinGW's
# and MSVC's, made for the same machine. The folder the package was made in holds the
# release ZIP, the debug ZIP and the NuGet package, and nothing left over from making them.
# Usage: check_package.sh <unpacked package> <objdump that reads both machines> <wine-run>
#                         <version_of.exe> <folder the package was made in> <expected entry>...
set -euo pipefail
unpacked=$1 objdump=$2 wine_run=$3 version_of=$4 made_in=$5; shift 5
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
version=${top##*/Lumivar-}
listing=$(cd "$top" && find . -type f | sed 's|^\./||' | sort)
missing=0
listed=$(printf '%s\n' "$@" | sort)
absent=$(comm -13 - <(echo "$listed") <<<"$listing")
[ -z "$absent" ] || { echo "missing from the package:"; echo "$absent"; missing=1; }
unlisted=$(comm -23 - <(echo "$listed") <<<"$listing")
[ -z "$unlisted" ] || { echo "in the package but not listed:"; echo "$unlisted"; missing=1; }
newest=$(grep -m 1 '^## ' "$top/CHANGELOG.md" || true)
[ "$newest" = "## $version" ] ||
  { echo "CHANGELOG.md's newest version is \"${newest#'## '}\", not the package's $version"; missing=1; }
beside=$(cd "$made_in" && ls -A | sort)
shipped=$(printf '%s\n' "Lumivar-$version-debug.zip" "Lumivar-$version.zip" "Lumivar.$version.nupkg" | sort)
[ "$beside" = "$shipped" ] ||
  { echo "$made_in holds $(tr '\n' ' ' <<<"$beside")where only $(tr '\n' ' ' <<<"$shipped")belong"; missing=1; }
if grep -E '/FTD2XX\.DLL$' <<<"$listing" | grep -qvE '/(virtual-interface|try)/FTD2XX\.DLL$'; then
  echo "FTD2XX.DLL stands outside virtual-interface/ and try/, where it would be picked up by accident"
  missing=1
fi
[ "$missing" -eq 0 ] &&
  echo "the package holds all $# entries and nothing else, and its folder only what is shipped"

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
