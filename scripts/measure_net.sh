#!/usr/bin/env bash
# Figures of online play: five-minute matches over the simulated link (stalled
# ticks, rollbacks, bytes a second each way) and the cost of a correction
# beside bare steps. Builds the release preset first.
#
#   scripts/measure_net.sh
#
# Targets: at round trips up to 150 ms, jitter up to 20 ms and loss up to 5 %,
# no stalled tick and a mean rollback of at most 2 ticks at 100 ms; at 300 ms,
# at most 1 % of ticks stalled; at most 4 KB/s each way; connection and
# handshake within 1 s at a 100 ms round trip.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release > /dev/null
build/release/tests/net/net_measure
echo
# Connection and handshake through the UDP relay at a 100 ms round trip.
build/release/tests/net/brevalis_net_tests --gtest_filter=Relay.HandshakeAtA100MsRoundTrip |
  grep 'connection and handshake'
