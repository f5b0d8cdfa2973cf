#!/usr/bin/env bash
# How far behind the players a watcher runs through the lobby server's relay,
# in ticks (a sixtieth of a second), at the round trips of the link table,
# and the bytes a second the watcher takes in: tools/measure/watch_measure.cpp,
# on 127.0.0.1 with a delaying UDP relay in front of the server for each game.
#
#   scripts/measure_watch_lag.sh [SECONDS]   # of play per round trip, 20 by default
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j2 --target watch_measure >/dev/null
build/release/tests/net/watch_measure "${1:-20}"
