#!/usr/bin/env bash
# Measures the menu in a real window under Xvfb: the time from launching the
# game to its first menu frame, and the CPU it uses (all its threads, as a
# percentage of one core) while the main screen sits idle and while the
# pointer hovers a button.
#
#   scripts/measure_menu.sh [build-dir]      (default build/release)
#
# Extra environment (e.g. SDL_RENDER_DRIVER=software) is passed to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")
source tests/e2e/lib.sh "$build/brevalis" "$build/game"
start_x

runs=5
echo "start to first menu frame, $runs launches:"
for i in $(seq "$runs"); do
    ms=$(cd "$GAME_DIR" && SDL_AUDIODRIVER=dummy python3 "$HERE/xwin.py" first-frame Brevalis 15 "$BIN") ||
        fail "no menu frame"
    echo "  run $i: $ms ms"
done

# Clock ticks used so far: the whole process, or its threads one per line
# ("name ticks", threads of one name added up).
ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }
thread_ticks() {
    for t in /proc/"$GAME_PID"/task/*; do
        echo "$(tr ' ' _ < "$t/comm") $(awk '{print $14 + $15}' "$t/stat")"
    done | awk '{sum[$1] += $2} END {for (n in sum) print n, sum[n]}' | sort
}
percent() { awk -v d="$1" -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN { printf "%.1f", 100 * d / hz / s }'; }

# Percent of one core over $1 seconds, with the share of each kind of thread.
cpu_over() {
    local t0 t1
    thread_ticks > "$WORK/threads0"
    t0=$(ticks)
    sleep "$1"
    t1=$(ticks)
    thread_ticks > "$WORK/threads1"
    echo "$(percent $((t1 - t0)) "$1") % of one core"
    join "$WORK/threads0" "$WORK/threads1" | while read -r name a b; do
        [ "$b" -gt "$a" ] && echo "    thread $name: $(percent $((b - a)) "$1") %"
    done
}

start_game
point 10 10
settle > /dev/null
echo "CPU, main screen idle, 10 s: $(cpu_over 10)"
point 406 225
echo "CPU, pointer on a button, 10 s: $(cpu_over 10)"
