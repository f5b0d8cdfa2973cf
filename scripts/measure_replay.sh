#!/usr/bin/env bash
# Measures headless replays: the simulation of each recorded five-minute match
# in tests/replays (reading the file included) next to its floor, the same
# number of bare rule updates; then the whole `brevalis --replay FILE
# --headless` process next to `brevalis --version`, which only starts and ends.
#
#   scripts/measure_replay.sh [build-dir]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
"$build/bench/brevalis_bench" --benchmark_filter='ReplayHeadless|BareUpdates' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
runs=20
wall() {
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" > /dev/null; done
    end=$(date +%s%N)
    echo $(((end - start) / runs / 1000000))
}
replay=tests/replays/two-players.replay
echo "whole process, mean of $runs runs:"
echo "  brevalis --replay $replay --headless: $(wall "$build/brevalis" --replay "$replay" --headless) ms"
echo "  brevalis --version (start and end only): $(wall "$build/brevalis" --version) ms"
ls -l tests/replays/*.replay | awk '{print "  " $NF ": " $5 " bytes"}'
