#!/usr/bin/env bash
# Measures a two-player match in a real window under Xvfb: ticks per second
# and the game's CPU use (percent of one core) over 10 seconds.
# Usage: scripts/measure_match.sh [build dir]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
work="$(mktemp -d)"
. "$root/scripts/xsession.sh"
trap 'xsession_stop; rm -rf "$work"' EXIT

g++ -O2 -shared -fPIC "$root/bench/shim/flipcount.cpp" $(pkg-config --cflags sdl) -ldl \
    -o "$work/flipcount.so"
xsession_start

cd "$build/game"
FLIPCOUNT_FILE="$work/flips" LD_PRELOAD="$work/flipcount.so" SDL_AUDIODRIVER=dummy \
    "$build/brevalis" >"$work/out" 2>/dev/null &
GAME_PID=$!
wid="$(xdotool search --sync --name Brevalis | head -n1)"
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 1
click() {  # x y, relative to the window
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.5
}
click 400 220  # Jouer
click 260 480  # Lancer
sleep 2

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
read -r t0 c0 <"$work/flips"; u0=$(cpu)
sleep 10
read -r t1 c1 <"$work/flips"; u1=$(cpu)

awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v u0="$u0" -v u1="$u1" -v hz="$ticks" 'BEGIN {
    secs = (t1 - t0) / 1000
    printf "ticks per second over %.1f s: %.1f\n", secs, (c1 - c0) / secs
    printf "CPU use during the match: %.1f%% of one core\n", 100 * (u1 - u0) / hz / secs
}'
