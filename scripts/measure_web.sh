#!/usr/bin/env bash
# Figures of the browser's build: what a static server sends (each file
# gzip-compressed, as servers do), and the time from loading the page to the
# first menu frame in headless Chromium on this machine (three runs; Chromium's virtual clock, which waits on the network).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web >/dev/null
site=build/web/site
total=0
printf '%-16s %10s %12s\n' file bytes gzip
for f in "$site"/*; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9c "$f" | wc -c)
  total=$((total + gz))
  printf '%-16s %10d %12d\n' "$(basename "$f")" "$raw" "$gz"
done
printf '%-16s %10s %12d  (%.2f MB; at most 4 MB)\n' transferred "" "$total" \
  "$(echo "$total / 1048576" | bc -l)"

port=${PORT:-8397}
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
sleep 1
for run in 1 2 3; do
  profile=$(mktemp -d)
  timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$profile" \
    --enable-logging=stderr --v=0 --window-size=900,700 --virtual-time-budget=8000 \
    --dump-dom "http://127.0.0.1:$port/" 2>&1 >/dev/null |
    grep -o 'premier menu: [0-9]* ms' || echo "run $run: no menu frame"
  rm -rf "$profile"
done
