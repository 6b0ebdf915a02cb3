#!/usr/bin/env bash
# Builds the Windows binaries and the release package (a ZIP) and says where it is.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
build_win32 || exit 1
(cd "$win32_build" && cpack -G ZIP >/dev/null) || exit 1
ls "$win32_build"/package/*.zip
