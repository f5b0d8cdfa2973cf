#!/usr/bin/env bash
# Measures a two-player match in a real window under Xvfb: ticks per second
# and the game's CPU use (percent of one core) over 10 seconds. Counts frames
# with an LD_PRELOAD shim around SDL_Flip, so the game itself is unchanged.
# Usage: scripts/measure_match.sh [build dir]   (default build/release)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
source "$root/tests/e2e/lib.sh" "$build/brevalis" "$build/game"

g++ -O2 -shared -fPIC "$root/bench/shim/flipcount.cpp" $(pkg-config --cflags sdl) -ldl \
    -o "$WORK/flipcount.so" || fail "could not build the shim"
start_x
start_game FLIPCOUNT_FILE="$WORK/flips" LD_PRELOAD="$WORK/flipcount.so" ${MEASURE_ENV:-}

click 406 225    # Jouer
point 10 10
settle > /dev/null
click 262 480    # Lancer
sleep 2

hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
read -r t0 c0 < "$WORK/flips"; u0=$(cpu)
sleep 10
read -r t1 c1 < "$WORK/flips"; u1=$(cpu)

awk -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v u0="$u0" -v u1="$u1" -v hz="$hz" 'BEGIN {
    secs = (t1 - t0) / 1000
    printf "ticks per second over %.1f s: %.1f\n", secs, (c1 - c0) / secs
    printf "CPU use during the match: %.1f%% of one core\n", 100 * (u1 - u0) / hz / secs
}'

close_window
wait_exit
g++ -O2 "$root/bench/shim/flip_baseline.cpp" $(pkg-config --cflags --libs sdl) -o "$WORK/baseline" &&
    "$WORK/baseline" 2> /dev/null
