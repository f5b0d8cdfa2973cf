#!/usr/bin/env bash
# What a match of two games on WebSockets costs the lobby server: N pairs of
# ws_side meet by code and relay to each other at a match's pace (60 packets
# a second each way, as a page sends its inputs), for each number of matches.
# Everything runs on 127.0.0.1.
#
#   scripts/measure_ws_relay.sh [MATCHES...]     (10 30 60 by default)
#   WS_SECONDS=10                                 how long each pair relays
#
# For each: the server's CPU over the relaying (utime + stime from /proc, in
# % of one core, and per match), its resident memory at the end, and the
# packets that arrived of those sent. Each ws_side is a process of its own:
# past a few dozen pairs on a small machine they, not the server, are the
# limit, which the load average beside shows.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${WS_SECONDS:-10}
matches=("$@")
[ ${#matches[@]} -gt 0 ] || matches=(10 30 60)

cmake --preset release >/dev/null
cmake --build --preset release --target brevalis-server ws_side -j 2 >/dev/null
bin=build/release

. tests/server/processes.sh

ticks=$(getconf CLK_TCK)
cpuTicks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

echo "WebSocket matches through brevalis-server, ${seconds} s each (load $(cut -d' ' -f1-3 /proc/loadavg))"
for n in "${matches[@]}"; do
  "$bin/brevalis-server" --address 127.0.0.1 --port 0 --games $((2 * n + 8)) \
    --games-per-address $((2 * n + 8)) >"$work/server.log" 2>&1 &
  server=$!
  pids+=("$server")
  port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
  [ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
  # The sides run in a subshell of their own (without the script's trap,
  # which would end everything when the subshell ends).
  (
    trap - EXIT
    for k in $(seq "$n"); do
      "$bin/ws_side" --server "127.0.0.1:$port" --host --seconds "$seconds" >"$work/host$k.log" 2>&1 &
    done
    for k in $(seq "$n"); do
      code=$(awaitLine "$work/host$k.log" 's/^code \([0-9A-Z]*\)$/\1/p')
      "$bin/ws_side" --server "127.0.0.1:$port" --join "$code" --seconds "$seconds" \
        >"$work/guest$k.log" 2>&1 &
    done
    wait
  ) &
  sides=$!
  # The window: from the last guest's meeting to the first side's end.
  for k in $(seq "$n"); do
    met=$(awaitLine "$work/guest$k.log" 's/^\(peer\) .*/\1/p')
    [ -n "$met" ] || { echo "guest $k met no host" >&2; exit 1; }
  done
  before=$(cpuTicks "$server")
  start=$(date +%s.%N)
  sleep "$(echo "$seconds - 1" | bc)"
  after=$(cpuTicks "$server")
  end=$(date +%s.%N)
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server/status")
  wait "$sides"
  got=$(cat "$work"/host*.log "$work"/guest*.log | awk '/^received/ { g += $2; s += $4 } END { print g, s }')
  kill "$server"
  wait "$server" 2>/dev/null || true
  awk -v n="$n" -v b="$before" -v a="$after" -v s="$start" -v e="$end" -v t="$ticks" \
    -v rss="$rss" -v got="$got" 'BEGIN {
      split(got, g, " ")
      cpu = 100 * (a - b) / t / (e - s)
      printf "matches=%d server_cpu=%.1f%% per_match=%.3f%% server_rss_kb=%d arrived=%d/%d\n",
        n, cpu, cpu / n, rss, g[1], g[2]
    }'
  rm -f "$work"/host*.log "$work"/guest*.log
done
