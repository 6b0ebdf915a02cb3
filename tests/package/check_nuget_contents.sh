#!/usr/bin/env bash
# Checks the NuGet package beside the unpacked release package by what it holds: the files
# NuGet reads it by and nothing else, its manifest's id and the project's version (in the
# manifest and the file's name), under runtimes/win-x86/native and runtimes/win-x64/native the
# very Lumivar.dll that the package ships in x86/bin and x64/bin, and under
# lib/netstandard2.0 the managed API, a .NET assembly, with the XML documentation of each of
# the library's five calls.
# Usage: check_nuget_contents.sh <unpacked package> <objdump that reads both machines> <version>
set -euo pipefail
unpacked=$1 objdump=$2 version=$3
source "$(dirname "$0")/package_files.sh"
top=$(package_top)
nuget=$(nuget_package)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$nuget")
ok=0
fail() { echo "$*"; ok=1; }

expected_entries='LICENSE
Lumivar.nuspec
README.md
[Content_Types].xml
_rels/.rels
lib/netstandard2.0/Lumivar.Net.dll
lib/netstandard2.0/Lumivar.Net.xml
runtimes/win-x64/native/Lumivar.dll
runtimes/win-x86/native/Lumivar.dll'
entries=$(cmake -E tar tf "$nuget" | grep -v '/$' | sort)
[ "$entries" = "$(sort <<<"$expected_entries")" ] ||
  fail "the NuGet package holds:
$entries
and not:
$expected_entries"

[ "$(basename "$nuget")" = "Lumivar.$version.nupkg" ] || fail "the NuGet package is named $(basename "$nuget")"
manifest_value() { sed -n "s|.*<$1>\\(.*\\)</$1>.*|\\1|p" "$work/Lumivar.nuspec"; }
[ "$(manifest_value id)" = Lumivar ] || fail "the NuGet package's id is $(manifest_value id)"
[ "$(manifest_value version)" = "$version" ] || fail "the NuGet package's version is $(manifest_value version)"

for folder in x86 x64; do
  native=runtimes/win-$folder/native/Lumivar.dll
  [ -f "$work/$native" ] || continue
  expect_format "$work/$native" "pei-$(machine_of "$folder/")" || ok=1
  cmp -s "$work/$native" "$top/$folder/bin/Lumivar.dll" ||
    fail "the NuGet package's $native is not the package's $folder/bin/Lumivar.dll"
done

managed=$work/lib/netstandard2.0/Lumivar.Net
if [ -f "$managed.dll" ]; then
  # A .NET assembly: its entry is mscoree.dll's _CorDllMain, and it has a CLI header.
  header=$("$objdump" -p "$managed.dll")
  grep -q '_CorDllMain' <<<"$header" || fail "lib/netstandard2.0/Lumivar.Net.dll is no .NET assembly"
  awk '/CLR Runtime Header/ && $3 !~ /^0+$/ { found = 1 } END { exit !found }' <<<"$header" ||
    fail "lib/netstandard2.0/Lumivar.Net.dll has no CLI header"
fi
for member in 'M:Lumivar.Dmx.Lumivar' 'M:Lumivar.Dmx.CloseDmx' 'M:Lumivar.Dmx.UpdateDmx(System.Byte[])' \
              'M:Lumivar.Dmx.SetDmxRate(System.Int32)' 'M:Lumivar.Dmx.SetStartCode(System.Int32)'; do
  grep -qF "<member name=\"$member\">" "$managed.xml" 2>/dev/null ||
    fail "lib/netstandard2.0/Lumivar.Net.xml does not document $member"
done
[ "$ok" -eq 0 ] && echo "$(basename "$nuget") holds both libraries of the package and the documented managed API"
exit $ok
