# The log under a flood of what the server writes a line for: a fifth
# WebSocket reopened again and again from one address, joins by wrong codes
# from games on ENet from one address, then the same from 200 addresses at
# once, more than the server's table of addresses holds. With the default 4
# games an address, each address writes its burst of 20 lines, then 2 lines
# and one line of what it held back every 10 s: at most 2 * 80 + 66 bytes
# each 10 s, 81 kB an hour. One address flooding, the log is measured once
# its burst is over and holds under 100 kB an hour; 200 addresses, each of
# them, in the table or sharing the one budget beyond it, writes within its
# burst and refills over the 20 s measured, at most 20 + 3 * 2 lines. The
# quiet server writes nothing (quiet.sh). A player from another address
# opening a room during a flood is still written.
. "$(dirname "$0")/lib.sh"

games=60                 # --games: the table holds the lobby's slots, 2 * (games + 8)
table=$((2 * (games + 8)))
perAddressHour=100000    # bytes of log an hour one flooding address may cost
settle=4                 # s: the flood's burst is over, a player's room logged
window=20                # s measured: two ends of interval, three at most
mostLines=$((20 + 3 * 2)) # an address' burst and refills within the window
many=200

addresses $((many + 5))
# The server on an address of its own: its replies to a game at another of
# the namespace's addresses then come from the address the game asked, as
# ENet wants them (bound to every address, they would come from the game's).
at=${from[0]}
wsFrom=${from[1]}
enetFrom=${from[2]}
player=(${from[3]} ${from[4]})
crowd=("${from[@]:5}")

startServer --games "$games" --address "$at"

cpuTicks() {
  awk '{ print $14 + $15 }' "/proc/$server/stat"
}

# `flood NAME PLAYER MODE ARGS...`: refusal_flood for settle + window
# seconds; a player from PLAYER (none: -) opens a room in the first seconds.
# Sets `bytesHour` and `cpuPercent` over the window.
flood() {
  local what=$1 from=$2
  shift 2
  "$bin/refusal_flood" --server "$at:$port" --seconds $((settle + window)) "$@" \
    >"$work/$what.out" 2>&1 &
  pids+=("$!")
  if [ "$from" != - ]; then
    "$bin/refusal_flood" --server "$at:$port" --mode open --seconds 2 --from "$from" \
      >"$work/$what.player" 2>&1 || fail "the player did not run"
    echo "$what, player: $(cat "$work/$what.player")"
  fi
  sleep $((settle - 2 > 0 ? settle - 2 : 0))
  local before after ticks
  before=$(stat -c %s "$work/server.log")
  ticks=$(cpuTicks)
  sleep "$window"
  after=$(stat -c %s "$work/server.log")
  tail -c +$((before + 1)) "$work/server.log" | head -c $((after - before)) >"$work/$what.window"
  bytesHour=$(((after - before) * 3600 / window))
  cpuPercent=$((($(cpuTicks) - ticks) * 100 / $(getconf CLK_TCK) / window))
  wait "${pids[-1]}" || fail "refusal_flood $what failed: $(cat "$work/$what.out")"
  echo "$what: $(cat "$work/$what.out")"
}

flood websocket "${player[0]}" --mode websockets --from "$wsFrom"
figure "log bytes an hour, a fifth WebSocket reopened from one address" "$bytesHour"
figure "server CPU %, a fifth WebSocket reopened from one address" "$cpuPercent"
grep -q "^refused $wsFrom:[0-9]* (websocket): too many games" "$work/server.log" ||
  fail "the fifth WebSocket was never refused"
holds "a fifth WebSocket reopened from one address costs under $perAddressHour bytes of log an hour" \
  "$bytesHour" -lt "$perAddressHour"
holds "the flood's refusals held back are told" \
  "$(grep -c "^held back [0-9]* lines from $wsFrom in the last 10 s$" "$work/server.log")" -ge 1
holds "a player's room from another address is written during the flood" \
  "$(grep -c "^room [0-9A-Z]\{6\} opened by ${player[0]}:" "$work/server.log")" -eq 1

flood joins "${player[1]}" --mode joins --from "$enetFrom"
figure "log bytes an hour, wrong codes from games on ENet from one address" "$bytesHour"
figure "server CPU %, wrong codes from games on ENet from one address" "$cpuPercent"
grep -q "^refused $enetFrom:[0-9]*: too many wrong codes" "$work/server.log" ||
  fail "the joins were never refused"
holds "wrong codes from one address cost under $perAddressHour bytes of log an hour" \
  "$bytesHour" -lt "$perAddressHour"
holds "a player's room from another address is written during the flood" \
  "$(grep -c "^room [0-9A-Z]\{6\} opened by ${player[1]}:" "$work/server.log")" -eq 1

crowdArgs=()
for address in "${crowd[@]}"; do
  crowdArgs+=(--from "$address")
done
# Beside the games on ENet, which hold their slots, each address reopens a
# WebSocket the full server refuses: the spare slots pass from address to
# address, more addresses in an interval than the table holds.
"$bin/refusal_flood" --server "$at:$port" --seconds $((settle + window)) --mode websockets \
  --games 1 "${crowdArgs[@]}" >"$work/many-websockets.out" 2>&1 &
pids+=("$!")
crowdWebSockets=$!
flood many - --mode joins --games 1 --rate 20 "${crowdArgs[@]}"
wait "$crowdWebSockets" || fail "refusal_flood's WebSockets failed: $(cat "$work/many-websockets.out")"
echo "many, websockets: $(cat "$work/many-websockets.out")"
figure "log bytes an hour, wrong codes and full server from $many addresses" "$bytesHour"
figure "server CPU %, wrong codes and full server from $many addresses" "$cpuPercent"
holds "the addresses beyond the table's $table share one budget" \
  "$(grep -c "^held back [0-9]* lines\? from other addresses in the last 10 s$" "$work/server.log")" -ge 1
# The most lines one address wrote in the window, told lines aside.
mostFromOne=$(awk '!/^held back/ && match($0, /[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+:/) {
    n = ++lines[substr($0, RSTART, RLENGTH)]; if (n > most) most = n
  } END { print most + 0 }' "$work/many.window")
figure "most log lines from one address in ${window} s, $many addresses" "$mostFromOne"
holds "none of $many addresses writes more than its burst and refills, $mostLines lines in ${window} s" \
  "$mostFromOne" -le "$mostLines"
held=$(curl -s --max-time 5 "http://$at:$port/metrics" |
  awk '$1 == "brevalis_log_lines_held_back_total" { print $2 }')
figure "log lines held back" "$held"
holds "the lines held back are counted on /metrics" "${held:-0}" -gt 0
