#!/usr/bin/env bash
# Builds the 32-bit and the 64-bit Windows binaries and the release package that holds both
# (a ZIP, the Node.js bindings' npm package in it, and the NuGet package beside it), and
# says where they are.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
fetch_npm_packages || exit 1
build_tree win32 || exit 1
build_tree win64 || exit 1
(cd "$win64_build" && cpack >/dev/null) || exit 1
ls "$build_root"/package/Lumivar-*.zip "$build_root"/package/Lumivar.*.nupkg
