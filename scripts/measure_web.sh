#!/usr/bin/env bash
# Figures of the browser's build:
#   - what a static server sends (each file gzip-compressed, as servers do),
#     before the first frame and after it;
#   - the time from loading the page to the first menu frame in headless
#     Chromium, from a local server with nothing cached (five runs), beside
#     a bare page showing one canvas frame, the bytes sent before that frame
#     and when the rest of the data is in;
#   - a one-player match against the computer in headless Chromium: the
#     game's match ticks and the page's animation frames per second over
#     10 s (the game counts its ticks: Module._brevalisTicks, web/probe.cpp);
#   - the same match played on the keyboard and then by touch: the CPU of
#     each beside the other, and the bytes of the touch controls;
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
first=0
printf '%-24s %10s %12s\n' file bytes gzip
for f in $(cd "$site" && find . -type f | sed 's|^\./||' | sort); do
  raw=$(stat -c %s "$site/$f")
  gz=$(gzip -9c "$site/$f" | wc -c)
  total=$((total + gz))
  case "$f" in later/*|later.txt) ;; *) first=$((first + gz)) ;; esac
  printf '%-24s %10d %12d\n' "$f" "$raw" "$gz"
done
printf '%-24s %10s %12d  (%.2f MB; at most 4 MB)\n' transferred "" "$total" \
  "$(echo "$total / 1048576" | bc -l)"
printf '%-24s %10s %12d  (the page, the game and the menu'"'"'s sheets; the rest after)\n' \
  "  before the first frame" "" "$first"
rate=$(ogginfo "$site/later/sound/test.ogg" 2>/dev/null | awk '/^Rate:/ {print $2}')
printf 'the music: Ogg Vorbis at %s Hz (the desktop plays it at 22050 Hz)\n' "${rate:-?}"

python3 tests/web/first_frame.py "$site" 5

# Each match figure, then its floor and how many times the floor it costs.
beside_floor() {
  local game floor
  game=$(python3 tests/web/match_figures.py "$site" "$@") || { echo "  no figures of the match"; return; }
  floor=$(python3 tests/web/match_figures.py --floor "$@")
  echo "$game" | sed 's/^/  /'
  echo "$floor" | sed 's/^/  /'
  awk -v g="$(echo "$game" | sed -n 's/.*processes: \([0-9.]*\) %.*/\1/p')" \
      -v f="$(echo "$floor" | sed -n 's/.*frames\/s, \([0-9.]*\) %.*/\1/p')" \
      'BEGIN { if (f > 0) printf "  the match at %.2f times the floor\n", g / f }'
}

echo "== match in headless Chromium (one player against the computer), 10 s"
beside_floor

# The same match played: walking left and right in turn and striking, on the
# keyboard, then by touch on a touch screen of the same size.
echo "== the match played on the keyboard, then by touch, in headless Chromium, 10 s each"
for way in keys touch; do
  echo "  $way:"
  python3 tests/web/match_figures.py "$site" "$way" | sed 's/^/    /' || echo "    no figures"
done
# What the touch controls add to what a static server sends: their script
# (the page's own part and the game's are in index.html and brevalis.wasm).
printf '  the touch controls: touch.js %d bytes, %d gzip-compressed\n' \
  "$(stat -c %s "$site/touch.js")" "$(gzip -9c "$site/touch.js" | wc -c)"

# The same match in a window of an Xvfb screen, then the desktop game's.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb/xdotool: no CPU figures"; exit 0; }
set +e  # lib.sh's helpers report failures themselves
source tests/e2e/lib.sh build/release/brevalis build/release/game
XVFB_SCREEN=1000x800x24 start_x
echo "== match in Chromium's window on Xvfb, 10 s"
beside_floor window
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
