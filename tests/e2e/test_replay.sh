#!/usr/bin/env bash
# The last match is kept as a replay and plays again: headless it prints the
# scores and the digest of the final state; in the window it shows the match
# walking as it was played and ends on its own. A damaged or foreign replay,
# or --headless alone, is one line and status 2.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
REPLAYS=$(cd "$(dirname "$0")/../replays" && pwd)
start_x
start_game

click 406 225    # Jouer
point 262 480    # over Lancer
settings=$(settle)
click 262 480    # Lancer
wait_change "$settings" || fail "the match did not start"
sleep 2    # the replay's window is surely up and looked at before the walk
xdotool keydown Left
sleep 1
xdotool keyup Left
sleep 5    # the replay stays up a while after the walk, so it is never read as it closes
xdotool key Escape
wait_look "$settings" || fail "Escape did not end the match"
close_window
expect_clean_end

replay="$WORK/state/brevalis/last-match.replay"
[ -s "$replay" ] || fail "no replay kept in the state directory"

# Headless: scores, clock and digest, status 0.
headless() { (cd "$WORK" && SDL_VIDEODRIVER=dummy timeout 20 "$BIN" --replay "$1" --headless 2> /dev/null); }
out=$(headless "$replay") || fail "headless replay failed: $out"
echo "$out" | grep -qx 'Joueur 0: 0 points' || fail "unexpected headless output: $out"
echo "$out" | grep -qx 'Empreinte: [0-9a-f]\{16\}' || fail "no digest: $out"
out=$(headless "$REPLAYS/two-players.replay") || fail "regression replay failed: $out"
expected='Joueur 0: 20 points
Joueur 1: 80 points
Temps: 5 min 0 s
Empreinte: 517072b71299346b'
[ "$out" = "$expected" ] || fail "two-players.replay printed: $out"

# In the window: player 1 walks away from its corner, then the replay ends
# where the match was left.
(cd "$GAME_DIR" && exec env SDL_AUDIODRIVER=dummy XDG_STATE_HOME="$WORK/state" \
    "$BIN" --replay "$replay" > "$WORK/out" 2>&1) &
GAME_PID=$!
WID=$(find_window) || true
[ -n "$WID" ] || fail "no window for the replay"
wait_for 5 drawn || fail "the replay drew nothing"
corner=$(look 705 473 64 127)
wait_for 3 looks_unlike "$corner" 705 473 64 127 || fail "player 1 did not walk in the replay"
wait_exit 30
[ "$STATUS" -eq 0 ] || fail "the replay ended with status $STATUS"
tail -n 1 "$WORK/out" | grep -qx 'Le programme est termine' || fail "no closing line after the replay"
[ "$(cmp -s "$replay" "$WORK/state/brevalis/last-match.replay"; echo $?)" = 0 ] ||
    fail "watching a replay replaced the last match"

# Refusals: one line, status 2, no window.
refused() {
    local out status
    out=$(cd "$WORK" && SDL_VIDEODRIVER=dummy timeout 20 "$BIN" "$@" 2> /dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "$* ended with status $status, expected 2"
    [ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "$* printed more than one line: $out"
    echo "$out"
}
head -c -5 "$replay" > "$WORK/cut.replay"
refused --replay "$WORK/cut.replay" | grep -q 'abimee' || fail "a cut replay was not called damaged"
refused --replay "$WORK/cut.replay" --headless | grep -q 'abimee' || fail "headless: not damaged"
cp "$replay" "$WORK/other.replay"
printf '\x63' | dd of="$WORK/other.replay" bs=1 seek=5 conv=notrunc 2> /dev/null
refused --replay "$WORK/other.replay" --headless | grep -q 'autre version' ||
    fail "a replay of other rules was not refused as another version"
refused --replay "$WORK/missing.replay" | grep -q 'introuvable' || fail "a missing replay"
refused --headless | grep -q 'Usage' || fail "--headless alone"
echo "replay: all checks passed"
