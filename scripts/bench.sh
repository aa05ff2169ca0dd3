#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
JOBS="$(scripts/jobs.sh)"
echo "bench: configuring (preset release)"
cmake --preset release
echo "bench: building"
cmake --build --preset release -j "${JOBS}"
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "bench: $b"
  "$b"
done
