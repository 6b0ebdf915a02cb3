#!/usr/bin/env bash
# Builds everything and runs every test: the native tests under AddressSanitizer and
# ThreadSanitizer, with the fuzzers replaying their corpus, a clang build of them all in which
# each fuzzer makes a short libFuzzer run, and the Windows tests under Wine, of the 32-bit build
# and of the 64-bit one, each in a Wine session of its own. Ends with the runners' summaries,
# the fuzzers' counts of inputs, and the time each phase took.
# Arguments, if any, go to every CTest run (for example -R BoxRobot to run only some tests).
# LUMIVAR_BUILD_DIR chooses another build folder (default: build/ in the repository).
#
# The phases run at once where they can, with what waits for them first: the Windows builds,
# and meanwhile the Wine sessions; then the Windows suites, which spend most of their time
# waiting on windows and frames, beside the native builds and suites and the static checks.
# What only keeps the processors busy (compiling, the static checks) runs at a lower priority
# than the tests, so that it takes what they leave.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

# Stopped (by Ctrl-C, or a runner's time limit), it stops everything it started, however deep,
# before its sessions end.
end_descendants() {
  local child
  for child in $(pgrep -P "$1"); do
    end_descendants "$child"
    kill "$child" 2>/dev/null
  done
}
trap 'end_descendants $$; exit 130' INT TERM

logs="$build_root/logs"
rm -rf "$logs"
mkdir -p "$logs"
ctest_arguments=("$@")

# phase <name> <command...>: runs the command with its output in the phase's log, and keeps
# how long it took and whether it passed.
phase() {
  local name=$1 started=$SECONDS; shift
  "$@" >"$logs/$name.log" 2>&1
  local rc=$?
  echo "time $name: $((SECONDS - started)) s" >"$logs/$name.time"
  echo "$rc" >"$logs/$name.rc"
  return "$rc"
}
passed() { [ "$(cat "$logs/$1.rc" 2>/dev/null)" = 0 ]; }

# A phase's log: a suite's whole, the end of any other that failed.
is_test_phase() { [[ $1 == native-* || $1 == win32 || $1 == win64 || $1 == *"static checks" ]]; }
show_phase() {
  local name=$1
  if is_test_phase "$name"; then
    echo "== tests: $name"
    cat "$logs/$name.log"
  elif passed "$name"; then
    echo "== $name: done"
  else
    echo "== $name: failed"
    tail -n 80 "$logs/$name.log"
  fi
}

# run_suite <build> [ctest selection...]: one build's tests, its fuzzers' counts kept beside.
# A Windows build's tests start Wine programs through wine-run and also by themselves (winepath,
# Windows Node.js): all of them without address-space randomization (rig/wine/fixed-layout).
run_suite() {
  local dir="$build_root/$1" launcher=()
  [[ $1 == win32 || $1 == win64 ]] && launcher=("$fixed_layout")
  shift
  "${launcher[@]}" ctest --test-dir "$dir" -j "$(jobs)" --output-on-failure --timeout 300 "$@" \
    "${ctest_arguments[@]}" </dev/null
  local rc=$?
  grep -hE '^fuzz_[a-z_]+: [0-9]+ inputs' "$dir/Testing/Temporary/LastTest.log" 2>/dev/null
  return "$rc"
}
run_tests() { run_suite "$1" -LE static; }
run_static_checks() { run_suite "$1/static-checks"; }

# in_background <command...>: started, to be waited for at the end (the virtual displays, also
# this shell's children, are not).
background=()
in_background() { "$@" & background+=($!); }
# at_priority <niceness> <command...>: in the background, below the tests' priority.
at_priority() {
  local niceness=$1; shift
  (renice -n "$niceness" -p "$BASHPID" >/dev/null && "$@") &
  background+=($!)
}

configure_trees() {
  local name pids=() status=0
  for name in "$@"; do configure_tree "$name" & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
  return "$status"
}

# build_trees_at_once <name>...: the builds at once, the processors shared among them.
build_trees_at_once() {
  export LUMIVAR_BUILD_JOBS=$(( ($(jobs) + $# - 1) / $# ))
  local name pids=()
  for name in "$@"; do phase "build $name" build_tree "$name" & pids+=($!); done
  wait "${pids[@]}"
}

# native_build_and_tests <name>: the build below the tests' priority, then its tests.
native_build_and_tests() {
  local name=$1
  (renice -n 10 -p "$BASHPID" >/dev/null && phase "build $name" build_tree "$name")
  passed "build $name" && phase "$name" run_tests "$name"
}

# The two Windows suites' sessions: the 64-bit one on the base prefix, made under its display;
# the 32-bit one on a copy of it.
declare -A session_display session_prefix=([win64]=$base_wine_prefix [win32]=$build_root/wineprefix-win32)
ready_wine_sessions() {
  local name
  for name in win64 win32; do
    in_wine_session "$name" ready_wine_session || return 1
  done
}
# in_wine_session <name> <command...>: the command with the session exported to its programs.
in_wine_session() {
  local name=$1; shift
  export DISPLAY=${session_display[$name]} WINEPREFIX=${session_prefix[$name]}
  "$@"
}

install_packages() { ensure_packages && fetch_npm_packages; }
phase packages install_packages
show_phase packages
passed packages || { cat "$logs"/*.time; exit 1; }

windows_builds=(win32 win64)
phase configure configure_trees "${native_builds[@]}" "${windows_builds[@]}" ||
  { show_phase configure; exit 1; }
# The static checks read the compile database, which the configuration wrote: they start now,
# at the lowest priority.
for name in native-address "${windows_builds[@]}"; do
  at_priority 19 phase "$name static checks" run_static_checks "$name"
done
for name in "${windows_builds[@]}"; do
  start_virtual_display "session_display[$name]" || exit 1
  started_prefixes+=("${session_prefix[$name]}")
done
phase "wine session" ready_wine_sessions &
wine_sessions=$!

build_trees_at_once "${windows_builds[@]}"
wait "$wine_sessions"
if passed "build win32" && passed "build win64" && passed "wine session"; then
  for name in "${windows_builds[@]}"; do
    in_background phase "$name" in_wine_session "$name" run_tests "$name"
  done
fi
# The native builds, each followed by its tests, beside the Windows suites.
export LUMIVAR_BUILD_JOBS=$(( ($(jobs) + ${#native_builds[@]} - 1) / ${#native_builds[@]} ))
for name in "${native_builds[@]}"; do
  in_background native_build_and_tests "$name"
done
wait "${background[@]}"

phases=(packages configure)
for name in "${native_builds[@]}" "${windows_builds[@]}"; do phases+=("build $name"); done
phases+=("wine session")
for name in native-address "${windows_builds[@]}"; do phases+=("$name static checks"); done
phases+=("${native_builds[@]}" "${windows_builds[@]}")

failed=0
for name in "${phases[@]:1}"; do
  [ -f "$logs/$name.rc" ] || { echo "== $name: not run, for a phase it needs failed"; failed=1; continue; }
  show_phase "$name"
  passed "$name" || failed=1
done

echo
echo "== summary"
for name in "${phases[@]}"; do
  is_test_phase "$name" || continue
  [ -f "$logs/$name.log" ] || continue
  echo "$name: $(grep -E 'tests passed|tests failed' "$logs/$name.log" | tail -n 1)"
  grep -E '^fuzz_[a-z_]+: [0-9]+ inputs' "$logs/$name.log" | sed 's/^/  /'
done
echo
echo "== time per phase"
for name in "${phases[@]}"; do cat "$logs/$name.time" 2>/dev/null; done
echo "time total: $SECONDS s"
exit $failed
