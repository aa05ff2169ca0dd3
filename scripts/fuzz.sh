#!/usr/bin/env bash
# Fuzzes the readers of outside input for a bounded time and prints what it found.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGETs among frame_cutter, version_index,
# record_table, language_table and script_json (default: all). Builds the libFuzzer
# targets with clang and AddressSanitizer (preset "fuzz", build/fuzz), starts each from
# its seed corpus in tests/fuzz/corpus/<target> and keeps what it learns in
# build/fuzz/work/<target>/corpus. Inputs that crash or break a reader's promise are
# written to build/fuzz/work/<target>/findings and listed at the end; the exit code is
# 1 when there is any. A finding replays with: build/fuzz/tests/fuzz/fuzz_<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
case "$seconds" in
  ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number, got '$seconds'" >&2; exit 2 ;;
esac
all=(frame_cutter version_index record_table language_table script_json)
targets=("${all[@]}")
if [ $# -gt 0 ]; then targets=("$@"); fi
for t in "${targets[@]}"; do
  if [ ! -d "tests/fuzz/corpus/$t" ]; then echo "fuzz: no target '$t' (${all[*]})" >&2; exit 2; fi
done

scripts/setup.sh
JOBS="$(scripts/jobs.sh)"
echo "fuzz: configuring (preset fuzz)"
cmake --preset fuzz
echo "fuzz: building ${targets[*]} with ${JOBS} jobs"
cmake --build --preset fuzz -j "${JOBS}" --target $(printf 'fuzz_%s ' "${targets[@]}")

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
summary=()
total=0
for t in "${targets[@]}"; do
  work="build/fuzz/work/$t"
  mkdir -p "$work/corpus" "$work/findings"
  echo "fuzz: $t for ${seconds} s"
  # New inputs go to the first folder; the seeds in tests/fuzz stay as they are.
  set +e
  "build/fuzz/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$work/corpus" "tests/fuzz/corpus/$t" > "$work/log.txt" 2>&1
  set -e
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log.txt" | tail -1 | awk '{print $2}')
  kept=$(find "$work/corpus" -type f | wc -l)
  findings=$(find "$work/findings" -type f | wc -l)
  total=$((total + findings))
  summary+=("$t: ${runs:-?} runs, ${kept} inputs learnt, ${findings} findings")
done

echo "fuzz: summary"
for line in "${summary[@]}"; do echo "  $line"; done
if [ "$total" -gt 0 ]; then
  echo "fuzz: findings (the reason is in build/fuzz/work/<target>/log.txt):"
  for t in "${targets[@]}"; do
    find "build/fuzz/work/$t/findings" -type f | sort | sed "s|^|  $t: |"
  done
  exit 1
fi
echo "fuzz: nothing found"
