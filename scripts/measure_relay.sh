#!/usr/bin/env bash
# What the lobby server's relay costs: matches played through it by
# relay_load (two ENet games a room, 60 input packets a second each way,
# unsequenced on channel 1), for each number of matches, beside the floor
# measured in the same run: the same packets at the same rate through a bare
# UDP echo. Everything runs on 127.0.0.1.
#
#   scripts/measure_relay.sh [MATCHES...]     (100 300 600 1000 by default)
#   RELAY_SECONDS=10                           the measured window of each run
#   RELAY_SERVER=path                          another server binary (a before/after)
#
# For each: the server's CPU over the window (utime + stime from /proc, in %
# of one core, and per match), the packets it relays a second (each comes in
# and goes out once),
# the delay from a game's send to the other game's receipt (median and 99th
# percentile, in us), packets lost, the server's resident memory, the
# generator's own CPU (when it nears 100 % the generator, not the server, is
# the limit), and the kernel's UDP buffer drops over the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${RELAY_SECONDS:-10}
matches=("$@")
[ ${#matches[@]} -gt 0 ] || matches=(100 300 600 1000)

cmake --preset release >/dev/null
cmake --build --preset release --target brevalis-server relay_load -j 2 >/dev/null
bin=build/release

. tests/server/processes.sh

# Starts a command in the background, waits for its "... port N" line and
# sets `pid` and `port`.
start() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  port=$(awaitLine "$log" 's/.*UDP port \([0-9]*\).*/\1/p')
  [ -n "$port" ] && return 0
  echo "no port from $*" >&2
  cat "$log" >&2
  exit 1
}

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

rows=()
for n in "${matches[@]}"; do
  games=$((2 * n))
  start "$work/server.log" "${RELAY_SERVER:-$bin/brevalis-server}" --address 127.0.0.1 --port 0 \
    --games "$games" --rooms "$n" --games-per-address "$games"
  server=$pid
  drops=$(udpDrops)
  line=$("$bin/relay_load" --relay "127.0.0.1:$port" --matches "$n" --seconds "$seconds" \
    --pid "$server") || true
  relayDrops=$(($(udpDrops) - drops))
  kill -USR1 "$server"
  sleep 0.3
  counts=$(grep '^counts:' "$work/server.log" | tail -1)
  stop "$server"
  if [ -z "$line" ]; then
    rows+=("$(printf '%6d  the games did not all meet within a minute' "$n")")
    continue
  fi

  start "$work/echo.log" "$bin/relay_load" --echo-server 0
  echo=$pid
  drops=$(udpDrops)
  floor=$("$bin/relay_load" --echo "127.0.0.1:$port" --matches "$n" --seconds "$seconds" \
    --pid "$echo")
  echoDrops=$(($(udpDrops) - drops))
  stop "$echo"

  echo "relay $line kernel_udp_drops=$relayDrops"
  echo "  $counts"
  echo "echo  $floor kernel_udp_drops=$echoDrops"
  take r "$line"
  take e "$floor"
  rows+=("$(awk -v n="$n" -v s="$r_seconds" -v cpu="$r_server_cpu_s" -v got="$r_received" \
    -v sent="$r_sent" -v med="$r_median_us" -v p99="$r_p99_us" -v rss="$r_server_rss_kb" \
    -v gen="$r_load_cpu_s" -v cut="$r_cut" -v ecpu="$e_server_cpu_s" -v emed="$e_median_us" \
    -v ep99="$e_p99_us" -v esent="$e_sent" -v egot="$e_received" -v egen="$e_load_cpu_s" \
    -v rd="$relayDrops" -v ed="$echoDrops" 'BEGIN {
      printf "%6d %7.1f %9.3f %9.0f %7d %7d %6.2f %7d %6.0f%s | %7.1f %9.0f %6d %6d %6.2f %6.0f\n",
        n, 100 * cpu / s, 100 * cpu / s / n, got / s, med, p99, 100 * (sent - got) / sent,
        rss, 100 * gen / s, (cut == "1" ? " cut" : ""),
        100 * ecpu / s, egot / s, emed, ep99, 100 * (esent - egot) / esent, 100 * egen / s
    }')")
done

echo
echo "relay through brevalis-server, ${seconds} s a run (load $(cut -d' ' -f1-3 /proc/loadavg))  | floor: bare UDP echo, same packets and rate"
printf '%6s %7s %9s %9s %7s %7s %6s %7s %6s | %7s %9s %6s %6s %6s %6s\n' \
  matches "cpu %" "cpu%/m" "relay/s" "med us" "p99 us" "lost%" "rss kB" "gen %" \
  "cpu %" "echo/s" "med us" "p99 us" "lost%" "gen %"
for row in "${rows[@]}"; do
  echo "$row"
done
