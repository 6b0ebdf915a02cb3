#!/usr/bin/env bash
# Builds the Windows binaries and runs the benchmarks under Wine; they print their figures.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
build_win32 || exit 1
start_wine_session || exit 1
"$root/rig/wine/wine-run" "$win32_build/bench/driver_bench.exe"
