#!/usr/bin/env bash
# Builds everything and runs every test: the native tests under AddressSanitizer and
# ThreadSanitizer, with the fuzzers replaying their corpus, then a clang build of them all in
# which each fuzzer makes a short libFuzzer run, then the Windows tests under Wine, of the
# 32-bit build and of the 64-bit one, in one 64-bit Wine prefix. Ends with
# the runners' summaries, the fuzzers' counts of inputs, and the time each phase took.
# Arguments, if any, go to every CTest run (for example -R BoxRobot to run only some tests).
# LUMIVAR_BUILD_DIR chooses another build folder (default: build/ in the repository).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

# timed <phase> <command...>: runs the command and keeps how long it took, for the end.
phase_times=()
timed() {
  local phase=$1 started=$SECONDS; shift
  "$@"
  local rc=$?
  phase_times+=("time $phase: $((SECONDS - started)) s")
  return $rc
}
print_phase_times() {
  echo
  echo "== time per phase"
  printf '%s\n' "${phase_times[@]}" "time total: $SECONDS s"
}
# A phase that fails ends the command, with the times so far.
stop_after_failed_phase() {
  print_phase_times
  exit 1
}

install_packages() { ensure_packages && fetch_npm_packages; }
timed packages install_packages || stop_after_failed_phase
for name in "${native_builds[@]}"; do
  timed "build $name" build_native_one "$name" || stop_after_failed_phase
done
timed "build win32" build_win32 || stop_after_failed_phase
timed "build win64" build_win64 || stop_after_failed_phase
timed "wine session" start_wine_session || stop_after_failed_phase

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
for name in "${native_builds[@]}"; do timed "$name" run_suite "$name" "$build_root/$name" "$@"; done
timed win32 run_suite win32 "$win32_build" "$@"
timed win64 run_suite win64 "$win64_build" "$@"

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
print_phase_times
exit $failed
