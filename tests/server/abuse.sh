#!/usr/bin/env bash
# The real brevalis-server on 127.0.0.1 with its default limits, flooded for
# ten seconds from other loopback addresses while matches go through its
# relay. On UDP from 127.0.0.2-9: junk datagrams, ENet connection requests
# never completed, and games that connect beyond their address's limit and
# send junk, wrong codes and relays beyond the rate. On TCP from
# 127.0.0.10-17 (ws_flood): WebSockets sending junk, messages over the limit,
# text and too many pieces, WebSockets that never speak, and connections
# that never finish their headers, more than an address may hold. Beside
# them two matches of meet_side on ENet from 127.0.0.1 (four games: the
# default per address) and one of ws_side on WebSockets from 127.0.0.20, 60
# packets a second each way. The matches must play on unharmed, the server's
# memory must stay bounded, its counts must show the floods dropped, and it
# must still open a room afterwards.
#
#   tests/server/abuse.sh BIN_DIR MEET_SIDE
#
# BIN_DIR holds brevalis-server, relay_load, lobby_flood, ws_flood and
# ws_side; MEET_SIDE is tests/net's headless side of a match. Everything goes
# to 127/8 only, and everything started here is stopped on the way out.
set -euo pipefail

bin=$1
meet_side=$2
. "$(dirname "$0")/processes.sh"

# On the sanitizer build, freed blocks wait in ASan's quarantine and would
# count as growth: let them be reused at once, as the release build does.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"

# Bounded however the script ends; its signals go to the server under timeout.
timeout 60 "$bin/brevalis-server" --address 127.0.0.1 --port 0 >"$work/server.log" 2>&1 &
pids+=("$!")
port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
[ -n "$port" ] || fail "the server did not start"
server=$(pgrep -P "${pids[0]}")
[ -n "$server" ] || fail "no server under its timeout"
rssBefore=$(rssKb "$server")

timeout 30 "$bin/lobby_flood" --server "127.0.0.1:$port" --seconds 10 --datagrams 10000 \
  --from 127.0.0.2 --from 127.0.0.3 --from 127.0.0.4 --from 127.0.0.5 \
  --from 127.0.0.6 --from 127.0.0.7 --from 127.0.0.8 --from 127.0.0.9 \
  >"$work/flood.log" 2>&1 &
flood=$!
pids+=("$flood")
from=()
for k in $(seq 10 17); do
  from+=(--from "127.0.0.$k")
done
timeout 30 "$bin/ws_flood" --server "127.0.0.1:$port" --seconds 10 "${from[@]}" \
  >"$work/ws_flood.log" 2>&1 &
wsFlood=$!
pids+=("$wsFlood")

# Two matches through the relay, during the flood: two pairs of meet_side,
# each forced through the relay. Both sides of a match must end on the same
# line, with few stalls.
for pair in 1 2; do
  timeout 40 "$meet_side" --server "127.0.0.1:$port" --host --ticks 600 --relay \
    >"$work/host$pair.log" 2>&1 &
  pids+=("$!")
done
for pair in 1 2; do
  code=$(awaitLine "$work/host$pair.log" 's/^code \([0-9A-Z]*\)$/\1/p')
  [ -n "$code" ] || fail "host $pair printed no code"
  timeout 40 "$meet_side" --server "127.0.0.1:$port" --join "$code" --ticks 600 --relay \
    >"$work/guest$pair.log" 2>&1 &
  pids+=("$!")
done
# And a match of two games on WebSockets, 60 packets a second each way.
timeout 40 "$bin/ws_side" --server "127.0.0.1:$port" --from 127.0.0.20 --host --seconds 8 \
  >"$work/wshost.log" 2>&1 &
pids+=("$!")
code=$(awaitLine "$work/wshost.log" 's/^code \([0-9A-Z]*\)$/\1/p')
[ -n "$code" ] || fail "the WebSocket host printed no code: $(cat "$work/wshost.log")"
timeout 40 "$bin/ws_side" --server "127.0.0.1:$port" --from 127.0.0.20 --join "$code" \
  --seconds 8 >"$work/wsguest.log" 2>&1 &
pids+=("$!")
matchesOk=1
wait "${pids[@]:3}" || matchesOk=0
for pair in 1 2; do
  hostEnd=$(grep '^end ' "$work/host$pair.log" || true)
  guestEnd=$(grep '^end ' "$work/guest$pair.log" || true)
  echo "match $pair: host '$hostEnd', $(grep -h '^stalls' "$work/host$pair.log");" \
    "guest '$guestEnd', $(grep -h '^stalls' "$work/guest$pair.log")"
  for side in host guest; do
    grep -qx 'way relayed' "$work/$side$pair.log" || fail "match $pair: the $side did not relay"
    stalls=$(sed -n 's/^stalls //p' "$work/$side$pair.log")
    # 600 ticks at 60 a second: a fifth of them stalled on a loaded machine is
    # fair; a relay that holds packets back behind the flood stalls on most.
    [ -n "$stalls" ] && [ "$stalls" -le 120 ] || fail "match $pair: the $side stalled ${stalls:-?} times"
  done
  [ -n "$hostEnd" ] && [ "$hostEnd" = "$guestEnd" ] || fail "match $pair: the sides ended apart"
done
for side in wshost wsguest; do
  read -r got of < <(sed -n 's/^received \([0-9]*\) of \([0-9]*\)$/\1 \2/p' "$work/$side.log")
  echo "WebSocket match: the ${side#ws} received ${got:-?} of ${of:-?}"
  # Over TCP nothing is lost: what did not come within the run's second of
  # grace was held back behind the flood.
  [ -n "${got:-}" ] && [ "$of" -ge 400 ] && [ "$got" -ge $((of * 95 / 100)) ] ||
    fail "the WebSocket match: $(cat "$work/$side.log")"
done
[ "$matchesOk" = 1 ] || fail "the matches did not end well"

wait "$flood" || fail "the flood tool failed"
wait "$wsFlood" || fail "ws_flood failed"
cat "$work/flood.log" "$work/ws_flood.log"
rssAfter=$(rssKb "$server")
kill -USR1 "$server"
counts=$(awaitLine "$work/server.log" '/^counts:/p')
echo "$counts"
echo "server resident memory: $rssBefore kB before, $rssAfter kB after"
# Every table is allocated at start; ENet's queues are bounded per peer.
[ $((rssAfter - rssBefore)) -lt 8192 ] || fail "the server grew by $((rssAfter - rssBefore)) kB"

count() {
  sed -n "s/.*$1 \([0-9]*\).*/\1/p" <<<"$counts"
}
for what in "length" "kind" "unexpected" "over rate" "crowded" "tries" \
  "oversized" "text" "pieces" "silent"; do
  [ "$(count "$what")" -gt 0 ] || fail "nothing counted as $what"
done
refusedTcp=$(sed -n 's/.*tcp: open [0-9]* refused \([0-9]*\).*/\1/p' <<<"$counts")
[ "${refusedTcp:-0}" -gt 0 ] || fail "no TCP connection refused"
slowClosed=$(sed -n 's/.*slow connections, \([0-9]*\) closed by the server.*/\1/p' "$work/ws_flood.log")
[ "${slowClosed:-0}" -gt 0 ] || fail "the slow connections were never closed"

# And it serves on: a room opens, is joined and relays.
after=$(timeout 20 "$bin/relay_load" --relay "127.0.0.1:$port" --matches 1 --seconds 1) ||
  fail "no match after the flood: $after"
echo "after the flood: $after"
echo "abuse: the server held"
