#!/usr/bin/env bash
# Builds everything and runs every test: the native tests under AddressSanitizer and
# ThreadSanitizer, with the fuzzers replaying their corpus, then a clang build of them all in
# which each fuzzer makes a short libFuzzer run, then the Windows tests under Wine, of the
# 32-bit build and of the 64-bit one, in one 64-bit Wine prefix. Ends with
# the runners' summaries and the fuzzers' counts of inputs.
# Arguments, if any, go to every CTest run (for example -R BoxRobot to run only some tests).
# LUMIVAR_BUILD_DIR chooses another build folder (default: build/ in the repository).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

ensure_packages || exit 1
fetch_npm_packages || exit 1
build_native || exit 1
build_win32 || exit 1
build_win64 || exit 1
start_wine_session || exit 1

summary=()
failed=0
run_suite() {
  local name=$1 dir=$2; shift 2
  echo "== tests: $name"
  local log="$dir/ctest.log"
  ctest --test-dir "$dir" -j "$(jobs)" --output-on-failure --timeout 300 "$@" </dev/null | tee "$log"
  local rc=${PIPESTATUS[0]}
  summary+=("$name: $(grep -E 'tests passed|tests failed' "$log" | tail -n 1)")
  local count
  while read -r count; do summary+=("  $count"); done < <(
    grep -hE '^fuzz_[a-z_]+: [0-9]+ inputs' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null)
  [ "$rc" -eq 0 ] || failed=1
}
for name in "${native_builds[@]}"; do run_suite "$name" "$build_root/$name" "$@"; done
run_suite win32 "$win32_build" "$@"
run_suite win64 "$win64_build" "$@"

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $failed
