#!/usr/bin/env bash
# The server over TLS on 127.0.0.1, with a certificate made here for
# 127.0.0.1: the page over HTTPS (curl checks it against that certificate)
# and a game on wss:// on each side of a room, relaying both ways (ws_side
# checks it too, and refuses a server it cannot check). A certificate without
# its key, one that does not load, a key that is not its own: the server
# refuses to start with one line saying why.
#
#   tests/server/tls.sh BIN_DIR
set -euo pipefail

bin=$1
. "$(dirname "$0")/processes.sh"

certificate() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
certificate server
certificate stranger
mkdir -p "$work/site"
printf '<!doctype html><title>Brevalis over TLS</title>\n' >"$work/site/index.html"

# Refused starts: status 2 for the command line (a line, then the usage), 1
# for what does not load (one line).
while read -r want options; do
  status=0
  # shellcheck disable=SC2086  # the options are words
  timeout 10 "$bin/brevalis-server" --address 127.0.0.1 --port 0 $options \
    >/dev/null 2>"$work/refused.err" || status=$?
  [ "$status" = "$want" ] || fail "$options: status $status, not $want"
  head -1 "$work/refused.err" | grep -q '^brevalis-server: ' &&
    { [ "$status" = 2 ] || [ "$(grep -c . "$work/refused.err")" -eq 1 ]; } ||
    fail "$options: $(cat "$work/refused.err")"
  echo "refused ($status): $(head -1 "$work/refused.err")"
done <<EOF
2 --cert $work/server.pem
2 --key $work/server.key
1 --cert $work/missing.pem --key $work/server.key
1 --cert $work/server.key --key $work/server.key
1 --cert $work/server.pem --key $work/stranger.key
EOF

timeout 60 "$bin/brevalis-server" --address 127.0.0.1 --port 0 --site "$work/site" \
  --cert "$work/server.pem" --key "$work/server.key" >"$work/server.log" 2>&1 &
pids+=("$!")
port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
[ -n "$port" ] || fail "the server did not start"
grep -q "^serving https, wss on TCP port $port$" "$work/server.log" || fail "$(cat "$work/server.log")"

curl -s --max-time 5 --cacert "$work/server.pem" -o "$work/page" "https://127.0.0.1:$port/" ||
  fail "no page over HTTPS"
cmp -s "$work/page" "$work/site/index.html" || fail "not the page over HTTPS"
! curl -s --max-time 5 --cacert "$work/stranger.pem" -o /dev/null "https://127.0.0.1:$port/" ||
  fail "curl took a certificate it cannot check"
! curl -s --max-time 5 -o /dev/null "http://127.0.0.1:$port/" ||
  fail "plain HTTP answered on the TLS port"
echo "https: the page"

# A room over wss://, each side relaying to the other at a match's pace.
timeout 20 "$bin/ws_side" --server "127.0.0.1:$port" --ca "$work/server.pem" --host \
  --seconds 2 >"$work/host.log" 2>&1 &
host=$!
pids+=("$host")
code=$(awaitLine "$work/host.log" 's/^code \([0-9A-Z]*\)$/\1/p')
[ -n "$code" ] || fail "the host opened no room over wss: $(cat "$work/host.log")"
timeout 20 "$bin/ws_side" --server "127.0.0.1:$port" --ca "$work/server.pem" --join "$code" \
  --seconds 2 >"$work/guest.log" 2>&1 || fail "the guest over wss: $(cat "$work/guest.log")"
wait "$host" || fail "the host over wss: $(cat "$work/host.log")"
for side in host guest; do
  grep -qx 'peer seen 127.0.0.1:0' "$work/$side.log" || fail "$side: $(cat "$work/$side.log")"
  read -r got of < <(sed -n 's/^received \([0-9]*\) of \([0-9]*\)$/\1 \2/p' "$work/$side.log")
  [ -n "${got:-}" ] && [ "$got" -ge $((of * 9 / 10)) ] && [ "$of" -gt 0 ] ||
    fail "$side: $(cat "$work/$side.log")"
  echo "wss $side: received $got of $of"
done
status=0
timeout 10 "$bin/ws_side" --server "127.0.0.1:$port" --ca "$work/stranger.pem" --host \
  --seconds 1 >"$work/stranger.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "ws_side met a server it cannot check: $(cat "$work/stranger.log")"
grep -q "room $code relayed" "$work/server.log" || fail "no relay in the log"
echo "tls: the page and a match over wss://"
