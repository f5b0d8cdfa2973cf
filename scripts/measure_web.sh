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

# CPU in a match, the browser's processes beside the desktop game, both in
# the same Xvfb screen (software drawing), over 10 s after the match starts.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb/xdotool: no CPU figures"; exit 0; }
scratch=$(mktemp -d)
Xvfb :58 -screen 0 1000x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $server $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
export DISPLAY=:58
sleep 1
cpuOf() {  # CPU ticks of the given processes and their children
  local t=0 p
  for p in "$@" $(for q in "$@"; do pgrep -P "$q"; done); do
    [ -r "/proc/$p/stat" ] && t=$((t + $(awk '{print $14+$15}' "/proc/$p/stat")))
  done
  echo "$t"
}
press() { xdotool mousemove "$1" "$2" mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 1; }
measure() {  # label, then the pids
  local label=$1 a b
  shift
  a=$(cpuOf "$@"); sleep 10; b=$(cpuOf "$@")
  printf '%-40s %5.1f %% of one core\n' "$label" "$(echo "($b - $a) * 10 / $(getconf CLK_TCK)" | bc -l)"
}
chromium --no-sandbox --disable-gpu --user-data-dir="$scratch/profile" --window-position=0,0 \
  --window-size=1000,800 --kiosk "http://127.0.0.1:$port/" >/dev/null 2>&1 &
browser=$!
sleep 6
press 507 281  # Jouer (the canvas fills the 1000-pixel width: 1.25 times)
press 327 600  # Lancer
measure "browser, match (all its processes)" "$browser" $(pgrep -P "$browser")
kill "$browser"
sleep 1
XDG_CONFIG_HOME=$scratch XDG_STATE_HOME=$scratch XDG_DATA_HOME=$scratch SDL_AUDIODRIVER=dummy \
  BREVALIS_DATA_DIR=$PWD/build/release/game build/release/brevalis >/dev/null 2>&1 &
desktop=$!
sleep 3
press 506 325  # Jouer, in the window placed at 100,100
press 362 580  # Lancer
measure "desktop game, match" "$desktop"
kill "$desktop"
