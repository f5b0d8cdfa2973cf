#!/usr/bin/env bash
# Watchers cost the players nothing and a watcher that stops reading costs
# the server nothing: the real brevalis-server on 127.0.0.1, and watch_load's
# match of two ENet games relaying 60 packets a second each way, the host
# uploading its match as a game does, for ten seconds.
#
# 1. Once without watchers, once with 32 ENet watchers reading: every relayed
#    packet arrives both times, the same count and ticks, and each watcher is
#    handed the whole match byte for byte and its end.
# 2. A 33rd watcher is refused (no seat) and the server's log says so.
# 3. 32 watchers that stop reading once seated are dropped while the match
#    goes on, counted as such, and the server's memory stays within a bound.
#
#   tests/server/test_watchers.sh BIN_DIR
#
# BIN_DIR holds brevalis-server and watch_load. Everything goes to 127.0.0.1
# only, and everything started here is stopped on the way out.
set -euo pipefail

bin=$1
. "$(dirname "$0")/processes.sh"

# On the sanitizer build, freed blocks wait in ASan's quarantine and would
# count as growth: let them be reused at once, as the release build does.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"

# The watchers seated now, as /metrics says.
seated() {
  curl -s --max-time 2 "http://127.0.0.1:$port/metrics" | sed -n 's/^brevalis_watchers //p'
}

timeout 100 "$bin/brevalis-server" --address 127.0.0.1 --port 0 --games-per-address 100 \
  >"$work/server.log" 2>&1 &
pids+=("$!")
port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
[ -n "$port" ] || fail "the server did not start"
server=$(pgrep -P "${pids[0]}")
[ -n "$server" ] || fail "no server under its timeout"

bare=$(timeout 30 "$bin/watch_load" --server "127.0.0.1:$port" --seconds 10) ||
  fail "the match without watchers: $bare"
echo "without watchers: $bare"
watched=$(timeout 30 "$bin/watch_load" --server "127.0.0.1:$port" --seconds 10 --watchers 32 \
  --extra 1) || fail "the match with watchers: $watched"
echo "with 32 watchers: $watched"
take b "$bare"
take w "$watched"
[ "$b_sent" = "$b_received" ] || fail "without watchers $b_received of $b_sent relayed packets came"
[ "$w_sent" = "$w_received" ] || fail "with watchers $w_received of $w_sent relayed packets came"
[ "$b_sent" = "$w_sent" ] && [ "$b_ticks" = "$w_ticks" ] || fail "the two runs played apart"
[ "$w_watchers_complete" = 32 ] && [ "$w_watchers_wrong" = 0 ] ||
  fail "$w_watchers_complete of 32 watchers were handed the whole match ($w_watchers_wrong wrong)"
[ "$w_watchers_refused" = 1 ] || fail "the 33rd watcher was not refused"
grep -q '^refused 127\.0\.0\.1:[0-9]*: no seat left to watch$' "$work/server.log" ||
  fail "no line for the 33rd watcher"
grep -q ' watched by 127\.0\.0\.1:' "$work/server.log" || fail "no line for a seated watcher"

# 32 watchers that stop servicing ENet once seated, for 14 s of match: the
# server drops them (ENet's silence or the seat's own check, 10 s at most)
# while the match goes on.
rssBefore=$(rssKb "$server")
timeout 40 "$bin/watch_load" --server "127.0.0.1:$port" --seconds 14 --watchers 32 --stall \
  >"$work/stalled.log" 2>&1 &
stalled=$!
pids+=("$stalled")
rssMost=$rssBefore
sawSeated=0
dropped=0
for _ in $(seq 100); do
  now=$(seated)
  [ "${now:-0}" = 32 ] && sawSeated=1
  rss=$(rssKb "$server")
  [ "$rss" -gt "$rssMost" ] && rssMost=$rss
  if [ "$sawSeated" = 1 ] && [ "${now:-1}" = 0 ]; then
    dropped=1
    break
  fi
  kill -0 "$stalled" 2>/dev/null || break
  sleep 0.2
done
wait "$stalled" || fail "the match beside the stalled watchers: $(cat "$work/stalled.log")"
take s "$(cat "$work/stalled.log")"
echo "with 32 stalled watchers: $(cat "$work/stalled.log")"
[ "$sawSeated" = 1 ] || fail "the stalled watchers were never seated"
[ "$dropped" = 1 ] || fail "the stalled watchers were not dropped during the match"
[ "$s_sent" = "$s_received" ] || fail "beside stalled watchers $s_received of $s_sent packets came"
kill -USR1 "$server"
counts=$(awaitLine "$work/server.log" '/^counts:/p')
unread=$(sed -n 's/.*watchers: seated [0-9]* seats given [0-9]* unread \([0-9]*\).*/\1/p' <<<"$counts")
echo "server resident memory: $rssBefore kB before the stalled watchers, $rssMost kB at most"
echo "watchers dropped for reading nothing: ${unread:-?}"
[ "${unread:-0}" = 32 ] || fail "the stalled watchers were not counted as unread: $counts"
# What a stalled watcher can make the server hold: 8 messages of a kB in
# ENet's queue, nothing more.
[ $((rssMost - rssBefore)) -lt 2048 ] || fail "the server grew by $((rssMost - rssBefore)) kB"
echo "watchers: the players played on and the server held"
