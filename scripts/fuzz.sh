#!/usr/bin/env bash
# Fuzzes for a while, in the clang build with libFuzzer: bash scripts/fuzz.sh FUZZER [SECONDS]
#   FUZZER   core (the library's core on the fakes, judged by rules that hold whatever path it
#            takes) or number_reading (the tester's number reading against a separate reference)
#   SECONDS  how long, 300 if not given
# New inputs go to <build>/fuzz-runs/FUZZER/corpus, which later runs start from too; a finding
# stops the run and is saved there as crash-*, and the command fails. Replay one with
# <build>/native-fuzz/tests/fuzz/fuzz_FUZZER <file>.
# LUMIVAR_BUILD_DIR chooses another build folder (default: build/ in the repository).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib/setup.sh"

name=${1:-}
name=${name#fuzz_}
seconds=${2:-300}
if [ ! -d "$root/tests/fuzz/corpus/$name" ] || ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: bash scripts/fuzz.sh core|number_reading [seconds]" >&2
  exit 2
fi

ensure_packages || exit 1
build_tree native-fuzz || exit 1

work="$build_root/fuzz-runs/$name"
mkdir -p "$work/corpus"
echo "== fuzzing $name for $seconds s; findings go to $work/"
# libFuzzer's progress lines, and the lists it prints about them, stay in the log only.
"$build_root/native-fuzz/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -error_exitcode=77 \
  -timeout=30 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
  "$root/tests/fuzz/corpus/$name" </dev/null 2>&1 | tee "$work/last-run.log" |
  grep -vE '^(#[0-9]+|[[:space:]]|")'
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] && echo "== no finding" || echo "== finding (exit $rc): see $work/last-run.log"
exit "$rc"
