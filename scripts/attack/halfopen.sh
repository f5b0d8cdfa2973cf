# Forged ENet connection requests, never completed, from 245 addresses over
# three /24s at 50 a second for 20 seconds (2.6 kB/s), while real games meet
# by a code once the flood has run long enough to fill every peer ENet has
# (520 at 31 s each, before any bound), and again just after it. Every game
# must meet; the requests over the bounds are counted, and the log sums them
# up once a minute instead of a line a datagram.
. "$(dirname "$0")/lib.sh"

meetSide=${MEET_SIDE:-$bin/tests/net/meet_side}
addresses 245
startServer
sources=()
for address in "${from[@]}"; do
  sources+=(--from "$address")
done
logBefore=$(stat -c %s "$work/server.log")
timeout 60 "$bin/enet_flood" --server "127.0.0.1:$port" "${sources[@]}" --requests 50 \
  --seconds 20 --linger 0 >"$work/flood.log" 2>&1 &
flood=$!
pids+=("$flood")

# One match of two real games by the room's code, 60 ticks; 2 when both
# sides played it to the same end, else 0.
meet() {
  local tag=$1 code hostEnd guestEnd
  timeout 30 "$meetSide" --server "127.0.0.1:$port" --host --ticks 60 --wait 15000 \
    >"$work/host-$tag.log" 2>&1 &
  local host=$!
  pids+=("$host")
  code=$(awaitLine "$work/host-$tag.log" 's/^code \([0-9A-Z]*\)$/\1/p')
  if [ -z "$code" ]; then
    echo "the $tag host opened no room: $(tr '\n' ' ' <"$work/host-$tag.log")" >&2
    echo 0
    return
  fi
  timeout 30 "$meetSide" --server "127.0.0.1:$port" --join "$code" --ticks 60 --wait 15000 \
    >"$work/guest-$tag.log" 2>&1 || true
  wait "$host" || true
  hostEnd=$(grep '^end ' "$work/host-$tag.log" || true)
  guestEnd=$(grep '^end ' "$work/guest-$tag.log" || true)
  if [ -n "$hostEnd" ] && [ "$hostEnd" = "$guestEnd" ]; then
    echo 2
  else
    echo "the $tag match: host '$hostEnd', guest '$guestEnd'" >&2
    echo 0
  fi
}

sleep 12
during=$(meet during)
wait "$flood" || fail "enet_flood failed: $(cat "$work/flood.log")"
after=$(meet after)
logBytes=$(($(stat -c %s "$work/server.log") - logBefore))
refused=$(metric brevalis_udp_requests_refused_total)
cat "$work/flood.log"
grep '^udp' "$work/server.log" || true

figure "games met during the flood and just after it, of 4" "$((during + after))"
figure "connection requests refused over the bounds" "$refused"
figure "half-open connections let go" "$(metric brevalis_udp_half_open_aged_total)"
figure "log bytes an hour under the flood (quiet: 0)" "$((logBytes * 3600 / 25))"
holds "both matches met, during the flood and just after it" "$((during + after))" -eq 4
holds "the requests over the bounds were counted" "$refused" -gt 0
# One summary line a minute: one over some 25 s of flood and matches.
holds "the log sums the flood up, a line a minute" \
  "$(grep -c '^udp' "$work/server.log")" -le 1
