#!/usr/bin/env bash
# The page online, measured (tests/web/online_figures.py): the time from
# opening a room's link to playing, beside the page's first menu frame; a
# page against a desktop side over a TCP link that holds back one read in 20
# for 200 ms, beside two desktops over the relay with 5 % loss; the bytes
# each way per second over the page's WebSocket and the desktop's ENet.
# Everything on 127.0.0.1.
#
#   scripts/measure_page_online.sh [TICKS]   # 1800 (30 s of match) by default
set -euo pipefail
cd "$(dirname "$0")/.."
ticks=${1:-1800}
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
[ -f build/release/CMakeCache.txt ] || scripts/setup.sh release > /dev/null
cmake --build --preset release --target brevalis-server meet_side udp_relay -j 2 > /dev/null
scripts/web.sh build > /dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
WORK="$WORK" python3 tests/web/online_figures.py build/release/brevalis-server \
    build/release/tests/net/meet_side build/release/tools/relay/udp_relay build/web/site "$ticks"
