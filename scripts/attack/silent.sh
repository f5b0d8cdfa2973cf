# ENet games from 128 addresses, four each (the default an address may
# have), that connect and never say anything: with --games 512 they hold
# every slot. Each must be let go within the first message's deadline, as
# a WebSocket is, and a real game then opens a room.
. "$(dirname "$0")/lib.sh"

addresses 128
startServer --games 512
sources=()
for address in "${from[@]}"; do
  sources+=(--from "$address")
done
timeout 60 "$bin/enet_flood" --server "127.0.0.1:$port" "${sources[@]}" --silent 4 \
  --seconds 14 >"$work/flood.log" 2>&1 &
flood=$!
pids+=("$flood")
# The games come at 400 a second; the most they held, sampled each second.
held=0
for second in 1 2 3 4 5; do
  sleep 1
  now=$(metric 'brevalis_games{transport="enet"}')
  [ "$now" -le "$held" ] || held=$now
done
# The deadline is five seconds, checked each second; the tool holds on
# until 14 s without coming back.
sleep 7
heldAtEnd=$(metric 'brevalis_games{transport="enet"}')
wait "$flood" || fail "enet_flood failed"
cat "$work/flood.log"
figure "slots held by silent games at most" "$held"
figure "slots held at the end" "$heldAtEnd"
figure "silent games dropped" "$(metric brevalis_enet_silent_total)"
holds "the silent games held every slot for a while" "$held" -ge 500
holds "every slot freed after the deadline" "$heldAtEnd" -eq 0
room=$(timeout 20 "$bin/relay_load" --relay "127.0.0.1:$port" --matches 1 --seconds 1) ||
  fail "no match after the silent games: $room"
echo "after them: $room"
