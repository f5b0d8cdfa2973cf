#!/usr/bin/env bash
# The server's HTTP side on 127.0.0.1, as curl sees it: with --site, the
# page's files with their media types ("/" is index.html), the .gz sibling
# for a browser that takes gzip; every way out of the folder (.., encoded
# dots and slashes, absolute paths, a link pointing out), a folder, a hidden
# file refused; a missing file 404; a request beyond the header bound
# answered 431; /metrics in Prometheus' text format with its counters moved;
# each file's tag, a 304 for a browser holding it, a new tag for a file
# built again while the server runs.
# Without --site, only /metrics.
#
#   tests/server/site.sh BIN_DIR
set -euo pipefail

bin=$1
. "$(dirname "$0")/processes.sh"

# A site as scripts/web.sh lays it out, a secret beside it.
site=$work/site
mkdir -p "$site/later"
printf '<!doctype html><title>Brevalis</title>\n' >"$site/index.html"
seq 1 40000 >"$site/brevalis.js"
seq 1 3 120000 >"$site/brevalis.wasm"
seq 5 7 150000 >"$site/brevalis.data"
gzip -9 -k -n "$site/brevalis.js" "$site/brevalis.wasm" "$site/brevalis.data"
echo "later" >"$site/later.txt"
echo "later data" >"$site/later/brevalis.data"
echo "hidden" >"$site/.hidden"
echo "secret words" >"$work/secret.txt"
ln -s "$work/secret.txt" "$site/link.txt"
ln -s index.html "$site/inside.html"

timeout 60 "$bin/brevalis-server" --address 127.0.0.1 --port 0 --site "$site" \
  >"$work/server.log" 2>&1 &
pids+=("$!")
port=$(awaitLine "$work/server.log" 's/^listening on UDP port //p')
[ -n "$port" ] || fail "the server did not start"
base="http://127.0.0.1:$port"

# status and media type of a path, the body in $work/body
fetch() {
  curl -s --path-as-is --max-time 5 -o "$work/body" -w '%{http_code} %{content_type}' "$@" || true
}

served=0
while read -r path want type; do
  got=$(fetch "$base$path")
  [ "$got" = "$want $type" ] || fail "$path: '$got', not '$want $type'"
  if [ "$want" = 200 ]; then
    file=$site/${path#/}
    [ "$path" = / ] && file=$site/index.html
    cmp -s "$work/body" "$file" || fail "$path: not the file's bytes"
    served=$((served + 1))
  fi
done <<EOF
/ 200 text/html; charset=utf-8
/index.html 200 text/html; charset=utf-8
/inside.html 200 text/html; charset=utf-8
/brevalis.js 200 text/javascript; charset=utf-8
/brevalis.wasm 200 application/wasm
/brevalis.data 200 application/octet-stream
/later.txt 200 text/plain; charset=utf-8
/later/brevalis.data 200 application/octet-stream
/missing.html 404 text/html
/later/missing.data 404 text/html
EOF

# Nothing outside the folder, no folder, nothing hidden: a 4xx (or the
# connection closed, as libwebsockets does for a NUL) without the secret.
refused=0
for path in /../secret.txt /%2e%2e/secret.txt /..%2fsecret.txt /%2e%2e%2fsecret.txt \
  /later/../../secret.txt /later/%2e%2e/%2e%2e/secret.txt /%2F..%2Fsecret.txt \
  "/$work/secret.txt" "/%2f${work#/}/secret.txt" "//${work#/}/secret.txt" \
  /link.txt /later /later/ /.hidden /%2ehidden "/a%00b" "/later\\..\\secret.txt"; do
  got=$(fetch "$base$path")
  code=${got%% *}
  case $code in 4?? | 000) ;; *) fail "$path: $got, not refused" ;; esac
  ! grep -q secret "$work/body" || fail "$path: the secret came out"
  refused=$((refused + 1))
done

# Gzip for a browser that takes it, the same bytes once decompressed; the
# plain file for one that does not, or when there is no .gz.
for file in brevalis.wasm brevalis.js brevalis.data; do
  curl -s --max-time 5 -H 'Accept-Encoding: gzip, deflate, br' -D "$work/headers" \
    -o "$work/body" "$base/$file"
  grep -qix 'content-encoding: gzip.' "$work/headers" || fail "$file: not gzipped: $(cat "$work/headers")"
  grep -qix 'vary: accept-encoding.' "$work/headers" || fail "$file: no vary header"
  gunzip -c "$work/body" | cmp -s - "$site/$file" || fail "$file: gzipped, not the same bytes"
  curl -s --max-time 5 -H 'Accept-Encoding: gzip;q=0, br' -D "$work/headers" -o "$work/body" \
    "$base/$file"
  ! grep -qi '^content-encoding' "$work/headers" || fail "$file: gzip to a browser that refuses it"
  cmp -s "$work/body" "$site/$file" || fail "$file: not the plain file"
done
curl -s --max-time 5 -H 'Accept-Encoding: gzip' -D "$work/headers" -o "$work/body" "$base/"
! grep -qi '^content-encoding' "$work/headers" || fail "/: gzipped without a .gz"
# A file built again after its .gz: the new file, never the stale copy.
cp "$site/brevalis.js" "$work/js.kept"
echo "// built again" >> "$site/brevalis.js"
touch -d '1 minute ago' "$site/brevalis.js.gz"
curl -s --max-time 5 -H 'Accept-Encoding: gzip' -D "$work/headers" -o "$work/body" \
  "$base/brevalis.js"
! grep -qi '^content-encoding' "$work/headers" || fail "brevalis.js: a stale .gz served"
cmp -s "$work/body" "$site/brevalis.js" || fail "brevalis.js: not the file built again"
cp "$work/js.kept" "$site/brevalis.js"
gzip -9 -k -n -f "$site/brevalis.js"

# A request beyond the header bound is answered 431 and closed; one beyond
# libwebsockets' room is closed without an answer; the server serves on.
big=$(head -c 12000 /dev/zero | tr '\0' a)
huge=$(head -c 20000 /dev/zero | tr '\0' a)
for header in "Cookie: $big" "User-Agent: $big" "Cookie: ${big:0:2100}" "Referer: ${big:0:2100}"; do
  got=$(fetch -H "$header" -H "Accept: ${big:0:2100}" "$base/")
  [ "${got%% *}" = 431 ] || fail "a ${#header}-byte header: $got, not 431"
done
[ "$(fetch -H "Cookie: ${big:0:3000}" "$base/")" = "200 text/html; charset=utf-8" ] ||
  fail "a 3 kB cookie was refused"
got=$(fetch "$base/$big")
[ "${got%% *}" = 431 ] || fail "a 12 kB path: $got, not 431"
got=$(fetch -H "Connection: Upgrade" -H "Upgrade: websocket" -H "Sec-WebSocket-Version: 13" \
  -H "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==" -H "Sec-WebSocket-Protocol: brevalis-lobby" \
  -H "Cookie: $big" "$base/lobby")
[ "${got%% *}" = 431 ] || fail "a WebSocket asked with a 12 kB cookie: $got, not 431"
for header in "Cookie: $huge" "X-Padding: $huge"; do
  got=$(fetch -H "$header" "$base/")
  [ "${got%% *}" = 000 ] || fail "a ${#header}-byte header was answered: $got"
done
got=$(fetch -X POST -d x "$base/")
[ "${got%% *}" = 405 ] || fail "POST: $got"
[ "$(fetch "$base/")" = "200 text/html; charset=utf-8" ] || fail "no page after the big requests"

# /metrics: every line a comment or `name{labels} value`, the counts moved.
got=$(fetch "$base/metrics")
[ "$got" = "200 text/plain; version=0.0.4" ] || fail "/metrics: $got"
bad=$(grep -vE '^(# (HELP|TYPE) [a-z_]+ .+|[a-z_]+(\{[a-z_]+="[a-z0-9_]+"\})? [0-9]+)$' "$work/body" || true)
[ -z "$bad" ] || fail "/metrics lines out of form: $bad"
metric() {
  sed -n "s/^$1 \([0-9]*\)$/\1/p" "$work/body"
}
[ "$(metric brevalis_http_requests_total)" -ge $((served + refused + 10)) ] ||
  fail "requests: $(metric brevalis_http_requests_total)"
[ "$(metric 'brevalis_http_files_total{encoding="gzip"}')" -eq 3 ] || fail "gzip count"
[ "$(metric 'brevalis_http_errors_total{code="404"}')" -ge 2 ] || fail "404 count"
[ "$(metric 'brevalis_http_errors_total{code="403"}')" -ge 5 ] || fail "403 count"
[ "$(metric 'brevalis_http_errors_total{code="405"}')" -eq 1 ] || fail "405 count"
[ "$(metric 'brevalis_http_errors_total{code="431"}')" -eq 6 ] || fail "431 count"
echo "site: $served files served, $refused escapes refused, gzip and metrics as they should"

# Each file with its tag and "no-cache"; asked again with the tag, a 304
# without a byte of the file; the .gz with a tag of its own; /metrics never
# kept. Headers of the answer to $@ in $work/headers, its body's size out.
ask() {
  curl -s --max-time 5 -D "$work/headers" -o "$work/body" -w '%{http_code} %{size_download}' "$@"
}
header() {
  sed -n "s/^$1: \(.*\)\r$/\1/Ip" "$work/headers"
}
for file in index.html brevalis.js brevalis.wasm later.txt; do
  [ "$(ask "$base/$file")" = "200 $(stat -c %s "$site/$file")" ] || fail "$file: not served whole"
  tag=$(header etag)
  [[ $tag =~ ^\"[0-9a-f]{16}\"$ ]] || fail "$file: tag '$tag'"
  [ "$(header cache-control)" = no-cache ] || fail "$file: cache-control '$(header cache-control)'"
  for held in "$tag" "W/$tag" "\"0000000000000000\", $tag" '*'; do
    [ "$(ask -H "If-None-Match: $held" "$base/$file")" = "304 0" ] || fail "$file: no 304 for $held"
    [ "$(header etag)" = "$tag" ] || fail "$file: the 304's tag"
    [ -z "$(header content-length)" ] || fail "$file: a 304 with a length"
  done
  [ "$(ask -H 'If-None-Match: "0000000000000000"' "$base/$file")" = "200 $(stat -c %s "$site/$file")" ] ||
    fail "$file: another tag, not the file"
  eval "tag_${file//[.]/_}=\$tag"
done
[ "$(ask -I -H "If-None-Match: $tag_index_html" "$base/")" = "304 0" ] || fail "HEAD /: no 304"
# The .gz: its own tag; the plain file's tag does not stand for it.
ask -H 'Accept-Encoding: gzip' "$base/brevalis.wasm" >/dev/null
packed=$(header etag)
[ -n "$packed" ] && [ "$packed" != "$tag_brevalis_wasm" ] || fail "the .gz's tag '$packed'"
[ "$(ask -H 'Accept-Encoding: gzip' -H "If-None-Match: $packed" "$base/brevalis.wasm")" = "304 0" ] ||
  fail "no 304 for the .gz's tag"
[ "$(ask -H 'Accept-Encoding: gzip' -H "If-None-Match: $tag_brevalis_wasm" "$base/brevalis.wasm")" = \
  "200 $(stat -c %s "$site/brevalis.wasm.gz")" ] || fail "the plain file's tag taken for the .gz"
# Built again while the server runs, as scripts/web.sh does, once with the
# same length and dates: a new tag, and the browser's old one brings the file.
printf '<!doctype html><title>Brevalis!</title>\n' >"$work/index.new"
touch -r "$site/index.html" "$work/index.new"
cp -p "$work/index.new" "$site/index.html"
[ "$(ask -H "If-None-Match: $tag_index_html" "$base/")" = "200 $(stat -c %s "$site/index.html")" ] ||
  fail "a rebuilt index.html: the old tag kept"
cmp -s "$work/body" "$site/index.html" || fail "a rebuilt index.html: not its bytes"
[ "$(header etag)" != "$tag_index_html" ] || fail "a rebuilt index.html: the same tag"
ask "$base/metrics" >/dev/null
[ "$(header cache-control)" = no-store ] && [ -z "$(header etag)" ] || fail "/metrics may be kept"
metric() {
  sed -n "s/^$1 \([0-9]*\)$/\1/p" "$work/body"
}
[ "$(metric brevalis_http_not_modified_total)" -eq 18 ] ||
  fail "304 count: $(metric brevalis_http_not_modified_total)"
echo "site: tags, 304s and a rebuilt file as they should"

# Without --site: /metrics only.
timeout 20 "$bin/brevalis-server" --address 127.0.0.1 --port 0 >"$work/bare.log" 2>&1 &
pids+=("$!")
bare=$(awaitLine "$work/bare.log" 's/^listening on UDP port //p')
[ -n "$bare" ] || fail "the second server did not start"
[ "$(fetch "http://127.0.0.1:$bare/")" = "404 text/html" ] || fail "a page without --site"
[ "$(fetch "http://127.0.0.1:$bare/metrics")" = "200 text/plain; version=0.0.4" ] ||
  fail "no /metrics without --site"
echo "site: without --site, /metrics alone"

# Out of descriptors (a limit of 40, fewer than its connections may be):
# connections left waiting must not keep the loop awake, and once they go
# the server answers again.
prlimit --nofile=40:40 "$bin/brevalis-server" --address 127.0.0.1 --port 0 --games 2 --games-per-address 40 \
  >"$work/few.log" 2>&1 &
pids+=("$!")
few=$(awaitLine "$work/few.log" 's/^listening on UDP port //p')
[ -n "$few" ] || fail "the server with few descriptors did not start"
python3 - "$few" "${pids[-1]}" <<'PY' || fail "out of descriptors, the server spun or stopped answering"
import socket, sys, time, urllib.request
port, pid = int(sys.argv[1]), sys.argv[2]
def cpu():
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])
held = [socket.create_connection(("127.0.0.1", port)) for _ in range(60)]
time.sleep(0.5)
before = cpu()
time.sleep(2)
ticks = cpu() - before
for s in held:
    s.close()
time.sleep(1.5)
status = urllib.request.urlopen(f"http://127.0.0.1:{port}/metrics", timeout=5).status
print(f"out of descriptors: {ticks} CPU ticks in 2 s, then /metrics {status}")
sys.exit(0 if ticks < 50 and status == 200 else 1)
PY
