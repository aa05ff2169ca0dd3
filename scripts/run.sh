#!/usr/bin/env bash
# Builds a release build and runs the game on the sample content pack.
# Extra arguments go to zangame (see `build/release/src/main/zangame --help`).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
JOBS="$(scripts/jobs.sh)"
echo "run: configuring (preset release)"
cmake --preset release
echo "run: building zangame with ${JOBS} jobs"
cmake --build --preset release -j "${JOBS}" --target zangame
DATA_DIR="${ZANGAME_DATA:-build/release/data}"
mkdir -p "${DATA_DIR}"
echo "run: zangame --content build/release/packaged --data ${DATA_DIR} --seconds 5 $*"
exec build/release/src/main/zangame --content build/release/packaged --data "${DATA_DIR}" --seconds 5 "$@"
