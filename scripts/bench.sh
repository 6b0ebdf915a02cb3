#!/usr/bin/env bash
# Builds the Windows binaries and runs the benchmarks under Wine, for the 32-bit build and
# the 64-bit one; they print their figures. The library's benchmark runs twice: with its
# pause on the high-resolution timer, and refused that timer, as on Windows before 10 1803,
# so that it pauses in its timed wait. Each run prints how late the library's pauses end
# beside how late the platform's bare wait of the same length ends on the same path, and what
# the library adds (bench/driver_bench.cpp says how each is measured).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
build_tree win32 || exit 1
build_tree win64 || exit 1
start_wine_session || exit 1
status=0
for build in "$win32_build" "$win64_build"; do
  echo "== $(basename "$build")"
  "$root/rig/wine/wine-run" "$build/bench/driver_bench.exe" || status=1
  "$root/rig/wine/wine-run" "$build/bench/driver_bench.exe" --timed-wait || status=1
  for bench in virtual_line_bench monitor_rate_bench; do
    "$root/rig/wine/wine-run" "$build/bench/$bench.exe" || status=1
  done
done
exit $status
