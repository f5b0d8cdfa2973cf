# A slowloris: 200 connections from 40 addresses, each sending its
# request's headers a byte every 300 ms and never ending them, coming back
# as soon as the server closes them, for 20 seconds. Meanwhile a browser on
# another address asks for the page five times a second: every request
# must be answered, each within a second; the server must close each slow
# connection within seconds of its coming (every one at least once), and
# count them.
. "$(dirname "$0")/lib.sh"

addresses 41
page=${from[40]}
mkdir -p "$work/site"
printf '<!doctype html><title>Brevalis</title>\n' >"$work/site/index.html"
startServer --site "$work/site"

timeout 40 "$bin/ws_flood" --server "127.0.0.1:$port" --seconds 20 --slow 5 \
  $(printf -- '--from %s ' "${from[@]:0:40}") >"$work/flood.log" 2>&1 &
flood=$!
pids+=("$flood")
sleep 1
: >"$work/times"
until ! kill -0 "$flood" 2>/dev/null; do
  curl -s -o /dev/null --interface "$page" --max-time 3 -w '%{http_code} %{time_total}\n' \
    "http://127.0.0.1:$port/" >>"$work/times" || echo "000 3" >>"$work/times"
  sleep 0.2
done
wait "$flood" || fail "ws_flood failed"
cat "$work/flood.log"

asked=$(wc -l <"$work/times")
served=$(awk '$1 == 200 && $2 < 1 { n++ } END { print n + 0 }' "$work/times")
worst=$(awk '$2 > worst { worst = $2 } END { printf "%.3f", worst }' "$work/times")
slow=$(metric brevalis_http_slow_total)
closed=$(sed -n 's/.* slow connections, \([0-9]*\) closed by the server.*/\1/p' "$work/flood.log")
figure "page requests served within a second, of those asked" "$served of $asked"
figure "worst page time (s)" "$worst"
figure "slow connections closed by the server, as the flood saw" "${closed:-0}"
figure "slow connections counted" "$slow"
holds "a page request was asked" "$asked" -gt 10
holds "every page request served within a second" "$served" -eq "$asked"
holds "every slow connection closed at least once" "${closed:-0}" -ge 200
holds "the slow connections counted" "$slow" -ge "${closed:-0}"
