#!/usr/bin/env bash
# Builds the release package from a built tree (the other bitness's build beside it) and
# unpacks it, as a user does, into a folder of its own that the package's checks read, with
# the NuGet package beside it as a user downloads it.
# Usage: make_package.sh <build folder> <folder to unpack into>
set -euo pipefail
build=$1 unpacked=$2
(cd "$build" && cpack >/dev/null)
zip=$(ls "$build"/../package/Lumivar-*[0-9].zip) # the release ZIP: the debug ZIP ends in -debug.zip
rm -rf "$unpacked"
mkdir -p "$unpacked"
cmake -E chdir "$unpacked" cmake -E tar xf "$zip"
cp "$build"/../package/Lumivar.*.nupkg "$unpacked/"
echo "made and unpacked $(basename "$zip")"
