#!/usr/bin/env bash
# Measures the game in a real window under Xvfb, each figure beside its floor
# measured in the same run:
#   - launch to the first menu frame, median of 5;
#   - CPU (all threads, percent of one core) of the idle menu, a one-player
#     match against the computer in its window and then fullscreen on a
#     1920 x 1080 screen, the pause screen and the minute quiz;
#   - match ticks and presents per second;
#   - resident memory (VmRSS in the menu, VmHWM peak) and threads;
#   - the floor: a bare program presenting a new 800 x 600 frame 60 times a
#     second through the game's own display code, and one full-screen
#     16-bit blit; fullscreen, a new 1920 x 1080 frame 60 times a second
#     straight to SDL (the cheapest present of a picture that size), and the
#     800 x 600 picture scaled to fill it by the game's display code.
# Takes about two minutes (the quiz comes after a minute of play); with
# MEASURE_END_SCREEN=1 it plays on to the end screen, about six minutes more.
#
#   scripts/measure.sh [build-dir]     (default build/release)
#
# Extra environment for the game (e.g. SDL_RENDER_DRIVER=opengl to measure the
# GPU path) goes in MEASURE_ENV.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
source "$root/tests/e2e/lib.sh" "$build/brevalis" "$build/game"
[ -x "$build/bench/present_floor" ] || fail "build present_floor first (cmake --build --preset release)"
g++ -O2 -shared -fPIC "$root/bench/shim/flipcount.cpp" $(pkg-config --cflags sdl) -ldl \
    -o "$WORK/flipcount.so" || fail "could not build the counting shim"
XVFB_SCREEN=1920x1080x24 start_x
hz=$(getconf CLK_TCK)
env_args=(${MEASURE_ENV:-})

echo "== floor"
(cd "$GAME_DIR" && env "${env_args[@]}" "$build/bench/present_floor") 2> /dev/null | sed 's/^/  /'

echo "== start-up"
times=()
for i in 1 2 3 4 5; do
    ms=$(cd "$GAME_DIR" && env SDL_AUDIODRIVER=dummy "${env_args[@]}" \
        python3 "$HERE/xwin.py" first-frame Brevalis 15 "$BIN") || fail "no menu frame"
    times+=("$ms")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "  launch to first menu frame: median $median ms (runs: ${times[*]})"

# CPU clock ticks of the game so far, all threads.
ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
counts() { od -An -t d8 "$WORK/counts"; }
status_field() { awk -v f="$1:" '$1 == f {print $2, $3}' "/proc/$GAME_PID/status"; }
# Measures $1 seconds: sets CPU (percent of one core), RATE_TICKS,
# RATE_PRESENTS and IN_FLIP (percent of one core spent inside SDL_Flip, that
# is in SDL's share of presenting; the rest of CPU is the game's own).
cpu_over() {
    local t0 t1 c0 c1
    t0=$(ticks); c0=$(counts)
    sleep "$1"
    t1=$(ticks); c1=$(counts)
    set -- "$1" $c0 $c1
    RATE_TICKS=$(awk -v a="$2" -v b="$5" -v s="$1" 'BEGIN { printf "%.1f", (b - a) / s }')
    RATE_PRESENTS=$(awk -v a="$3" -v b="$6" -v s="$1" 'BEGIN { printf "%.1f", (b - a) / s }')
    IN_FLIP=$(awk -v a="$4" -v b="$7" -v s="$1" 'BEGIN { printf "%.1f %%", 100 * (b - a) / 1e9 / s }')
    CPU=$(awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$1" 'BEGIN { printf "%.1f %%", 100 * d / hz / s }')
}

start_game FLIPCOUNT_FILE="$WORK/counts" "$(preload "$WORK/flipcount.so")" "${env_args[@]}"
point 10 10
settle > /dev/null
echo "== menu"
cpu_over 10
echo "  CPU, main screen idle, 10 s: $CPU ($RATE_PRESENTS presents/s)"
echo "  VmRSS in the menu: $(status_field VmRSS), threads: $(status_field Threads)"

click 406 225    # Jouer
point 167 312    # one player: the computer plays fighter 0
press_briefly
point 10 10
settle > /dev/null
click 262 480    # Lancer
match_start=$SECONDS
sleep 2
echo "== match (one player against the computer)"
cpu_over 10
echo "  CPU, 10 s: $CPU, of which inside SDL_Flip: $IN_FLIP"
echo "  ticks per second: $RATE_TICKS, presents per second: $RATE_PRESENTS"

xdotool key F11
find_window_sized 1920 1080
sleep 1
echo "== match fullscreen, 1440x1080 of 1920x1080"
cpu_over 10
echo "  CPU, 10 s: $CPU, of which inside SDL_Flip: $IN_FLIP"
echo "  ticks per second: $RATE_TICKS, presents per second: $RATE_PRESENTS"
xdotool key F11
find_window_sized 800 600

xdotool key p
pause_start=$SECONDS
sleep 1
echo "== pause"
cpu_over 5
echo "  CPU, 5 s: $CPU ($RATE_PRESENTS presents/s)"
xdotool key space
paused=$((SECONDS - pause_start))

# The quiz stops the match after 60 s of play (the pause does not count).
wait_until=$((match_start + paused + 62))
while [ "$SECONDS" -lt "$wait_until" ]; do sleep 0.5; done
echo "== quiz (nobody answers)"
cpu_over 7
echo "  CPU, 7 s: $CPU ($RATE_PRESENTS presents/s)"

if [ -n "${MEASURE_END_SCREEN:-}" ]; then
    # Five minutes of play and four unanswered quizzes of 12 s each.
    wait_until=$((match_start + paused + 300 + 4 * 12 + 1))
    while [ "$SECONDS" -lt "$wait_until" ]; do sleep 0.5; done
    echo "== end screen"
    cpu_over 2
    echo "  CPU, 2 s: $CPU ($RATE_PRESENTS presents/s)"
fi

echo "== whole run"
echo "  peak resident memory (VmHWM): $(status_field VmHWM), threads now: $(status_field Threads)"
close_window
wait_exit 20
