#!/usr/bin/env bash
# What watchers cost the lobby server: N relayed matches played through it by
# watch_load (two ENet games a room, 60 relayed packets a second each way,
# the host uploading its match four ticks at a time), once without watchers
# and once with 32 ENet watchers at each match, for each N. Everything runs
# on 127.0.0.1, a fresh server for each run.
#
#   scripts/measure_watch.sh [MATCHES...]     (1 4 8 by default)
#   WATCH_SECONDS=10                           the measured play of each run
#   WATCH_SERVER=path                          another server binary (a before/after)
#
# For each: the server's CPU over the play (utime + stime from /proc, in % of
# one core), with and without the watchers, and the difference per watcher;
# what one watcher receives a second (the lobby messages, the UDP payload
# with ENet's headers, and the datagrams) and sends (its acknowledgements);
# the
# server's resident memory at the end; packets the players lost (must be 0)
# and the watchers handed the whole match byte for byte; the kernel's UDP
# receive-buffer drops over the run, all sockets of the machine (a lost
# relayed packet with drops beside it is the loopback's, not the relay's);
# the generator's own CPU (near 100 % it, not the server, is the limit).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${WATCH_SECONDS:-10}
matches=("$@")
[ ${#matches[@]} -gt 0 ] || matches=(1 4 8)

cmake --preset release >/dev/null
cmake --build --preset release --target brevalis-server watch_load -j 2 >/dev/null
bin=build/release

. tests/server/processes.sh

# One run on a fresh server: watch_load's line and the kernel's UDP drops.
measure() {
  local n=$1 watchers=$2 games=$((2 * $1 + 32 * $1 + 8)) pid port line
  "${WATCH_SERVER:-$bin/brevalis-server}" --address 127.0.0.1 --port 0 --games "$games" \
    --games-per-address "$games" >"$work/server.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
  [ -n "$port" ] || fail "the server did not start"
  drops=$(udpDrops)
  line=$("$bin/watch_load" --server "127.0.0.1:$port" --matches "$n" --watchers "$watchers" \
    --seconds "$seconds" --pid "$pid") || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -z "$line" ] || echo "$line kernel_udp_drops=$(($(udpDrops) - drops))"
}

rows=()
for n in "${matches[@]}"; do
  bare=$(measure "$n" 0)
  watched=$(measure "$n" 32)
  echo "without: $bare"
  echo "with:    $watched"
  [ -n "$bare" ] && [ -n "$watched" ] || {
    rows+=("$(printf '%6d  a run did not complete' "$n")")
    continue
  }
  take b "$bare"
  take w "$watched"
  rows+=("$(awk -v n="$n" -v s="$w_seconds" -v bcpu="$b_server_cpu_s" -v wcpu="$w_server_cpu_s" \
    -v w="$w_watchers" -v msg="$w_watcher_Bps" -v udpin="$w_watcher_udp_in_Bps" \
    -v udpout="$w_watcher_udp_out_Bps" -v dgin="$w_watcher_datagrams_in" \
    -v dgout="$w_watcher_datagrams_out" -v brss="$b_server_rss_kb" -v wrss="$w_server_rss_kb" \
    -v blost="$b_lost" -v wlost="$w_lost" -v done="$w_watchers_complete" \
    -v bdrops="$b_kernel_udp_drops" -v wdrops="$w_kernel_udp_drops" \
    -v gen="$w_load_cpu_s" 'BEGIN {
      printf "%6d %8d %8.1f %8.1f %9.3f %8.0f %9.0f %9.0f %6.1f %6.1f %8d %8d %5d/%-5d %5d/%-5d %6d %6.0f\n",
        n, w, 100 * bcpu / s, 100 * wcpu / s, 100 * (wcpu - bcpu) / s / w, msg, udpin, udpout,
        dgin, dgout, brss, wrss, blost, wlost, bdrops, wdrops, done, 100 * gen / s
    }')")
done

echo
echo "watched matches through brevalis-server, ${seconds} s of play a run (load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%6s %8s %8s %8s %9s %8s %9s %9s %6s %6s %8s %8s %11s %11s %6s %6s\n' \
  matches watchers "cpu% 0w" "cpu% 32w" "cpu%/w" "msg B/s" "udp in/s" "udp out/s" "dg in" \
  "dg out" "rss 0w" "rss 32w" "lost 0w/32w" "drops 0/32w" "whole" "gen %"
for row in "${rows[@]}"; do
  echo "$row"
done
