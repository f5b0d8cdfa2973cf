# Requests whose heads are beyond the bound, from 40 addresses for eight
# seconds: each is answered 431 (not closed without a word), and a player at
# another address loads the page all along, whole and then by its tag (304).
. "$(dirname "$0")/lib.sh"

addresses 41
player=${from[40]}
site=$work/site
mkdir -p "$site"
printf '<!doctype html><title>Brevalis</title>\n' >"$site/index.html"
seq 1 40000 >"$site/brevalis.js"
startServer --site "$site"
before=$(stat -c %s "$work/server.log")

# One process sends them all, one address after another, each on a
# connection of its own: the answer's status line, or 000 when the
# connection closed without one.
python3 - "$port" "$work/heads" "${from[@]:0:40}" <<'PY' &
import socket, sys, time
port, out, sources = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
head = ("GET / HTTP/1.1\r\nHost: brevalis\r\nCookie: %s\r\n\r\n" % ("a" * 12000)).encode()
until = time.monotonic() + 8
codes = []
while time.monotonic() < until:
    for source in sources:
        s = socket.socket()
        s.settimeout(5)
        answer = b""
        try:
            s.bind((source, 0))
            s.connect((source, port))
            s.sendall(head)
            while True:
                got = s.recv(4096)
                if not got:
                    break
                answer += got
        except OSError:
            pass
        s.close()
        codes.append(answer[9:12].decode() if answer.startswith(b"HTTP/1.1 ") else "000")
    time.sleep(0.05)
open(out, "w").write("\n".join(codes) + "\n")
PY
pids+=("$!")
until=$((SECONDS + 8))
# The player: the page whole, then again with the tag it holds.
loads=0
kept=0
while [ $SECONDS -lt $until ]; do
  got=$(curl -s --max-time 5 --interface "$player" -D "$work/player.headers" -o /dev/null \
    -w '%{http_code}' "http://$player:$port/brevalis.js" || true)
  tag=$(sed -n 's/^etag: \(.*\)\r$/\1/Ip' "$work/player.headers")
  [ "$got" = 200 ] && [ -n "$tag" ] && loads=$((loads + 1))
  got=$(curl -s --max-time 5 --interface "$player" -o /dev/null -w '%{http_code}' \
    -H "If-None-Match: $tag" "http://$player:$port/brevalis.js" || true)
  [ "$got" = 304 ] && kept=$((kept + 1))
  sleep 0.2
done
wait "${pids[-1]}" || true

sent=$(wc -l <"$work/heads")
answered=$(grep -c '^431$' "$work/heads" || true)
bytes=$(($(stat -c %s "$work/server.log") - before))
figure "oversized requests sent in 8 s" "$sent"
figure "of them answered 431" "$answered"
figure "431s the server counts" "$(metric 'brevalis_http_errors_total{code="431"}')"
figure "the player's loads, whole then 304" "$loads, $kept"
figure "log bytes an hour, under oversized heads (quiet: 0)" "$((bytes * 450))"
holds "oversized requests came" "$sent" -ge 40
holds "every oversized request answered 431" "$answered" -eq "$sent"
holds "the player's page came all along" "$loads" -ge 5
holds "the player's copy kept by its tag all along" "$kept" -eq "$loads"
