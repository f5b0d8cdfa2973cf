#!/usr/bin/env bash
# Figures of online play: five-minute matches over the simulated link (stalled
# ticks, rollbacks, bytes a second each way) and the cost of a correction
# beside bare steps; then over ENet on 127.0.0.1, the handshake through the
# relay and a match through it under a flood of junk. Builds the release
# preset first.
#
#   scripts/measure_net.sh
#
# Targets: at round trips up to 150 ms, jitter up to 20 ms and loss up to 5 %,
# no stalled tick and a mean rollback of at most 2 ticks at 100 ms; at 300 ms,
# at most 1 % of ticks stalled; at most 4 KB/s each way; connection and
# handshake within 1 s at a 100 ms round trip; under 10,000 junk datagrams a
# second for 5 s, 60 ticks a second on both sides and the memory flat.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release > /dev/null
build/release/tests/net/net_measure
echo
# Connection and handshake through the UDP relay at a 100 ms round trip.
build/release/tests/net/brevalis_net_tests --gtest_filter=Relay.HandshakeAtA100MsRoundTrip |
  grep 'connection and handshake'
# A match through the relay for 5 s, then 5 s more while junk floods both
# games' ports.
build/release/tests/net/brevalis_net_tests --gtest_filter=Relay.AFloodOfJunkNeitherInterruptsNorGrowsMemory |
  grep -E '^(quiet|flood|memory): '
