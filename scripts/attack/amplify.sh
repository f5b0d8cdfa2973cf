# Connection requests from one forged address, two a second for five
# seconds, then twenty seconds to hear every answer the server ever sends
# to it (ENet alone resent each answer five times over 15.5 s): the server
# must send back no more bytes than it was sent.
. "$(dirname "$0")/lib.sh"

addresses 1
startServer
timeout 60 "$bin/enet_flood" --server "127.0.0.1:$port" --from "${from[0]}" --requests 2 \
  --seconds 5 --linger 20 >"$work/flood.log" 2>&1 || fail "enet_flood failed"
cat "$work/flood.log"
read -r sent bytesIn answers bytesOut < <(
  sed -n 's/^requests \([0-9]*\) bytes \([0-9]*\) answers \([0-9]*\) bytes \([0-9]*\)$/\1 \2 \3 \4/p' \
    "$work/flood.log")
[ -n "${bytesOut:-}" ] && [ "$bytesIn" -gt 0 ] || fail "no figures from enet_flood"
figure "bytes out for 100 in, to a sender that never connects" "$((bytesOut * 100 / bytesIn))"
figure "answers to $sent connection requests" "$answers"
holds "no more bytes out than in" "$bytesOut" -le "$bytesIn"
