#!/usr/bin/env bash
# Two games on one X server play one match over 127.0.0.1: the host waits
# with --host, the guest joins with --join; both windows show the same arena,
# an arrow held in the guest's window moves its fighter in both, then the
# guest's window closes and the host says so and goes back to the menu.
set -u
XVFB_SCREEN=1700x700x24
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x

PORT=$((20000 + RANDOM % 20000))
GUEST_PID=""
stop_guest() { [ -n "$GUEST_PID" ] && kill "$GUEST_PID" 2> /dev/null; }
trap 'stop_guest; cleanup' EXIT

# Runs one game with its own directories, window at x = $1, output in $2,
# the rest its arguments; its process id in LAUNCHED.
launch() {
    local x=$1 out=$2
    shift 2
    (cd "$GAME_DIR" && exec env SDL_AUDIODRIVER=dummy SDL_VIDEO_WINDOW_POS="$x,0" \
        XDG_CONFIG_HOME="$WORK/config-$x" XDG_STATE_HOME="$WORK/state-$x" \
        "$BIN" "$@" > "$out" 2>&1) &
    LAUNCHED=$!
}

# The one window of ours not yet known.
new_window() {
    local w
    for w in $(xdotool search --name '^Brevalis$' 2> /dev/null); do
        [ "$w" != "$1" ] && { echo "$w"; return 0; }
    done
    return 1
}

# The arena and the HUD without the corner figures, which differ by side.
arena() { WID=$1 look 0 0 800 560; }
same_arena() { local a; a=$(arena "$HOST_WID") && [ "$a" = "$(arena "$GUEST_WID")" ]; }

launch 0 "$WORK/out" --host "$PORT"
GAME_PID=$LAUNCHED
wait_for 15 new_window none > /dev/null || fail "no host window"
HOST_WID=$(new_window none)
WID=$HOST_WID
wait_for 10 drawn || fail "the host's window was never drawn"
waiting=$(settle)

launch 850 "$WORK/guest" --join "127.0.0.1:$PORT"
GUEST_PID=$LAUNCHED
wait_for 15 new_window "$HOST_WID" > /dev/null || fail "no guest window"
GUEST_WID=$(new_window "$HOST_WID")

# Both show the match, the same arena on both sides.
WID=$HOST_WID
wait_for 10 looks_unlike "$waiting" || fail "the host never left its waiting screen"
wait_for 10 same_arena || fail "the two windows do not show the same match"
before=$(arena "$HOST_WID")

# The guest's fighter walks left for a second: both windows show it moved.
xdotool windowfocus "$GUEST_WID"
xdotool keydown Left
sleep 1
xdotool keyup Left
sleep 0.5
wait_for 10 same_arena || fail "the windows disagree after the guest moved"
[ "$(arena "$HOST_WID")" != "$before" ] || fail "the guest's move did not show"
WID=$HOST_WID
import -window "$HOST_WID" "$WORK/host.png" 2> /dev/null

# The guest closes its window: the host says so within a second or two.
python3 "$HERE/xwin.py" close "$GUEST_WID"
wait_for 2 grep -q "quitte la partie" "$WORK/out" || fail "the host did not see the guest leave"
wait_for 10 bash -c "! kill -0 $GUEST_PID 2> /dev/null" || fail "the guest did not end"
wait "$GUEST_PID"
[ $? -eq 0 ] || fail "the guest's exit status"
GUEST_PID=""
grep -q 'Partie enregistree' "$WORK/guest" || fail "the guest kept no replay"
grep -q 'Partie enregistree' "$WORK/out" || fail "the host kept no replay"

# Each side's replay plays headless to the digest it recorded.
for side in 0 850; do
    replay="$WORK/state-$side/brevalis/last-match.replay"
    "$BIN" --replay "$replay" --headless > "$WORK/replay-$side" 2>&1 ||
        fail "the replay of side $side does not end on its digest: $(cat "$WORK/replay-$side")"
done

# Back at the menu after the message: the host's window settles on another
# picture, and the game still ends cleanly from there.
match=$(look)
sleep 4
wait_for 5 looks_unlike "$match" || fail "the host stayed on the match"
settle > /dev/null
close_window
expect_clean_end
echo "online: all checks passed"
