#!/usr/bin/env bash
# A player's first start, timed: a fresh clone of this tree (no build/), then
# ./play.sh in an Xvfb screen, from its start to the game's first menu frame
# in the window (polled every 50 ms), and the CPU time the whole start took;
# then the floor, in a second fresh clone: configuring and building the same
# three targets with cmake alone, no script, no window.
# The packages must be installed already (./play.sh once does it). Prints the
# load average beside the figures: the machine may be shared.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d /tmp/brevalis-measure-play.XXXXXX)
xvfb=""
game=""
cleanup() {
    [ -n "$game" ] && kill "$game" 2> /dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

scripts/clone_tree.sh "$work/clone"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do grep -q '[0-9]' "$work/display" && break; sleep 0.05; done
export DISPLAY=":$(tr -dc 0-9 < "$work/display")"

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
# play.sh ends by becoming the game: the same process, whose children's CPU
# time (setup, configure, the compilers) is counted once they are done.
(cd "$work/clone" && exec env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$work/config" \
    XDG_STATE_HOME="$work/state" ./play.sh > "$work/out" 2>&1) &
game=$!
# While it builds, a look twice a second, so the watching takes nothing from
# the build; then every 20 ms.
until [[ "$(readlink "/proc/$game/exe" 2> /dev/null)" == */build/release/brevalis ]]; do
    kill -0 "$game" 2> /dev/null || { cat "$work/out"; echo "play.sh ended before the game started"; exit 1; }
    sleep 0.5
done
shown=""
while kill -0 "$game" 2> /dev/null; do
    wid=$(xdotool search --name '^Brevalis$' 2> /dev/null | head -1 || true)
    # The first frame is drawn when the window shows something other than black.
    if [ -n "$wid" ] && [ "$(import -window "$wid" -depth 8 rgb:- 2> /dev/null | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]; then
        shown=$(date +%s.%N)
        break
    fi
    sleep 0.02
done
[ -n "$shown" ] || { cat "$work/out"; echo "the game never showed its menu"; exit 1; }
read -r -a stat < "/proc/$game/stat"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'from ./play.sh to the first menu frame: %.1f s\n' "$(echo "$shown - $start" | bc -l)"
# Fields 14 to 17: user and system time of the game, then of its children.
hz=$(getconf CLK_TCK)
printf 'CPU time of the start (configure, build, game): %.0f s user + %.0f s system\n' \
    "$(echo "(${stat[13]} + ${stat[15]}) / $hz" | bc -l)" "$(echo "(${stat[14]} + ${stat[16]}) / $hz" | bc -l)"
python3 tests/e2e/xwin.py close "$wid"
wait "$game" || { cat "$work/out"; echo "the game did not end well"; exit 1; }
game=""

# The floor: the same configure and the same targets, straight from cmake.
scripts/clone_tree.sh "$work/floor"
echo "load average before the floor: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
(cd "$work/floor" && cmake --preset release -DBUILD_TESTING=OFF > /dev/null &&
    cmake --build --preset release -j 2 --target brevalis assets brevalis-questions > /dev/null)
printf 'floor, cmake building the game, its data and the question tool: %.1f s\n' \
    "$(echo "$(date +%s.%N) - $start" | bc -l)"
