#!/usr/bin/env bash
# Builds the suites labelled "tsan" (the game-server connection tests, whose receive
# thread meets the main thread) with ThreadSanitizer and runs them.
#
#   scripts/tsan.sh
#
# Preset "tsan" (build/tsan); a data race or lock-order problem fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
JOBS="$(scripts/jobs.sh)"
echo "tsan: configuring (preset tsan)"
cmake --preset tsan
echo "tsan: building test_net_connection with ${JOBS} jobs"
cmake --build --preset tsan -j "${JOBS}" --target test_net_connection
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
echo "tsan: running ctest -L tsan"
ctest --preset tsan -j "$(nproc)"
