#!/usr/bin/env bash
# Prints how many compile jobs this machine can take: the number of cores, lowered so
# that each job has about 1.6 GB of the memory available now (a sanitizer compile of a
# large test file needs that much), and at least 1. ZAN_JOBS overrides it.
set -euo pipefail
if [ -n "${ZAN_JOBS:-}" ]; then echo "$ZAN_JOBS"; exit 0; fi
cores=$(nproc)
avail_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
by_memory=$(( avail_kb / 1600000 ))
jobs=$cores
if [ "$by_memory" -lt "$jobs" ]; then jobs=$by_memory; fi
if [ "$jobs" -lt 1 ]; then jobs=1; fi
echo "$jobs"
