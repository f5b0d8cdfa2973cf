# Connections that never read what the server sends them, for 25 seconds:
# a WebSocket guest that stops reading once its host came, while the host
# relays 120 packets of 1000 bytes a second; and from another address, 14
# new requests for a 4 MB file of the page every 6 seconds, never read nor
# closed. Meanwhile a slow but honest browser on another address fetches a
# 2 MB file at 150 kB/s. The server's TCP sockets (its own and those it
# closed, orphaned) must hold no more than every connection the attacking
# addresses may have (--games-per-address and 8 more each), times the
# kernel's send buffer for one (64 kB asked, doubled by the kernel); the
# deaf guest must be counted unread, the unread pages reset, and the honest
# download (from 127.0.0.1) whole.
. "$(dirname "$0")/lib.sh"

addresses 3
host=${from[0]} guest=${from[1]} pages=${from[2]}
mkdir -p "$work/site"
head -c $((4 * 1024 * 1024)) /dev/urandom >"$work/site/big.bin"
head -c $((2 * 1024 * 1024)) /dev/urandom >"$work/site/page.bin"
startServer --site "$work/site"

# The server's sockets on its port: the send queue's bytes (skmem's w) of
# them all, and how many of them, closed by the server (no process holds
# them: past ESTAB, as one not yet taken holds nothing), still hold bytes.
sample() {
  ss -tmnpHO state all "( sport = :$port )" | awk '
    { line = $0; w = 0
      if (match(line, /skmem:\([^)]*\)/)) {
        n = split(substr(line, RSTART + 6, RLENGTH - 7), f, ",")
        for (k = 1; k <= n; ++k) if (f[k] ~ /^w[0-9]/) w = substr(f[k], 2)
      }
      sum += w
      if ($1 != "ESTAB" && line !~ /users:/ && w > 0) orphans++
    }
    END { print sum + 0, orphans + 0 }'
}

timeout 60 "$bin/ws_side" --server "127.0.0.1:$port" --from "$host" --host --rate 120 --size 1000 \
  --seconds 25 >"$work/host.log" 2>&1 &
pids+=("$!")
code=$(awaitLine "$work/host.log" 's/^code \([0-9A-Z]*\)$/\1/p')
[ -n "$code" ] || fail "the host printed no code: $(cat "$work/host.log")"
timeout 60 "$bin/ws_side" --server "127.0.0.1:$port" --from "$guest" --join "$code" --deaf \
  --seconds 25 >"$work/guest.log" 2>&1 &
pids+=("$!")
timeout 60 "$bin/ws_flood" --server "127.0.0.1:$port" --seconds 25 --unread-pages 14 \
  --path /big.bin --from "$pages" >"$work/flood.log" 2>&1 &
flood=$!
pids+=("$flood")
timeout 60 curl -s --limit-rate 150k -o "$work/honest.bin" \
  -w '%{http_code} %{size_download} %{time_total}\n' "http://127.0.0.1:$port/page.bin" \
  >"$work/honest.log" 2>&1 &
honestDownload=$!
pids+=("$honestDownload")

peakBytes=0 peakOrphans=0
until ! kill -0 "$flood" 2>/dev/null; do
  read -r bytes orphans < <(sample)
  [ "$bytes" -le "$peakBytes" ] || peakBytes=$bytes
  [ "$orphans" -le "$peakOrphans" ] || peakOrphans=$orphans
  sleep 0.5
done
wait "$flood" || fail "ws_flood failed"
wait "$honestDownload" || true
cat "$work/flood.log"
read -r honestCode honestSize honestTime <"$work/honest.log" || true

# Three addresses attack: each may hold --games-per-address (4) and 8 more
# connections, each holding at most twice kSendBuffer in the kernel.
bound=$((3 * (4 + 8) * 2 * 64 * 1024))
unreadGames=$(metric 'brevalis_websocket_closed_total{why="unread"}')
unreadPages=$(metric brevalis_connections_unread_total)
figure "peak bytes the server's sockets hold (bound $bound)" "$peakBytes"
figure "peak orphaned sockets holding bytes" "$peakOrphans"
figure "deaf WebSocket games closed unread" "$unreadGames"
figure "unread page connections reset" "$unreadPages"
figure "honest 2 MB download at 150 kB/s: status, bytes, seconds" \
  "${honestCode:-?} ${honestSize:-?} ${honestTime:-?}"
holds "the server's sockets hold no more than the bound" "$peakBytes" -le "$bound"
holds "no orphaned socket holds bytes" "$peakOrphans" -eq 0
holds "the deaf guest closed as unread" "$unreadGames" -ge 1
holds "the unread pages reset" "$unreadPages" -ge 1
holds "the honest slow download whole" "${honestSize:-0}" -eq $((2 * 1024 * 1024))
