#!/usr/bin/env bash
# Figures of the browser's build:
#   - what a static server sends (each file gzip-compressed, as servers do);
#   - the time from loading the page to the first menu frame in headless
#     Chromium, from a local server with nothing cached (five runs), beside
#     a bare page showing one canvas frame;
#   - a one-player match against the computer in headless Chromium: the
#     game's match ticks and the page's animation frames per second over
#     10 s (the game counts its ticks: Module._brevalisTicks, web/probe.cpp);
#   - the same match with Chromium in a window of an Xvfb screen (software
#     drawing, as a machine without a GPU): CPU of all the browser's
#     processes and ticks per second over 10 s, beside the desktop game's
#     CPU in the same match in the same kind of screen;
#   - each time, the floor: a bare page that only presents a whole 800x600
#     canvas frame on every animation frame, in the same browser and window.
# Every step of the matches is checked on the canvas or the window before it
# is measured. Takes about a minute and a half.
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

python3 tests/web/first_frame.py "$site" 5

echo "== match in headless Chromium (one player against the computer), 10 s"
python3 tests/web/match_figures.py "$site" | sed 's/^/  /'
python3 tests/web/match_figures.py --floor | sed 's/^/  /'

# The same match in a window of an Xvfb screen, then the desktop game's.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb/xdotool: no CPU figures"; exit 0; }
set +e  # lib.sh's helpers report failures themselves
source tests/e2e/lib.sh build/release/brevalis build/release/game
XVFB_SCREEN=1000x800x24 start_x
echo "== match in Chromium's window on Xvfb, 10 s"
python3 tests/web/match_figures.py "$site" window | sed 's/^/  /'
[ "${PIPESTATUS[0]}" = 0 ] || fail "no figures of the browser in a window"
python3 tests/web/match_figures.py --floor window | sed 's/^/  /'
echo "== the desktop game, the same match on Xvfb, 10 s"
start_game
start_match_alone
sleep 2
cpu() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
a=$(cpu)
sleep 10
b=$(cpu)
printf '  CPU: %.1f %% of one core\n' "$(echo "($b - $a) * 10 / $(getconf CLK_TCK)" | bc -l)"
close_window
wait_exit
