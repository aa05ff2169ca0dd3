#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/check-includes.sh
JOBS="$(scripts/jobs.sh)"
echo "test: configuring (preset asan)"
cmake --preset asan
echo "test: building with ${JOBS} jobs"
cmake --build --preset asan -j "${JOBS}"
echo "test: running ctest"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --preset asan -j "$(nproc)"
