#!/usr/bin/env bash
# Start-up on SDL's dummy video driver, with pieces of the game directory
# taken away: a missing sheet stops the game with one message and status 1;
# missing music or a missing sound device only silence it.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

SHEETS="spritec item fontc objet hud typo typo2 info btn fontcmenu"

# A copy of the game directory (links to its files) without the given files,
# named as the data to use: the binary would otherwise find the build tree's.
game_without() {
    rm -rf "$WORK/g"
    cp -rs "$GAME_DIR" "$WORK/g"
    for f in "$@"; do rm "$WORK/g/$f"; done
    export BREVALIS_DATA_DIR="$WORK/g"
}

# Runs the game to its end in the copy; sets STATUS, output in $WORK/out.
run_to_end() {
    (cd "$WORK/g" && timeout 20 "$BIN" > "$WORK/out" 2>&1)
    STATUS=$?
}

for sheet in $SHEETS; do
    game_without "img/$sheet.bmp"
    run_to_end
    [ "$STATUS" -eq 1 ] || fail "without $sheet.bmp: status $STATUS, expected 1"
    grep -q "^Bitmap introuvable: .*$sheet\.bmp" "$WORK/out" || fail "without $sheet.bmp: no message naming it"
    [ "$(wc -l < "$WORK/out")" -eq 1 ] || fail "without $sheet.bmp: more than one line"
done

game_without img/btn.bmp img/typo.bmp
run_to_end
[ "$STATUS" -eq 1 ] || fail "two sheets missing: status $STATUS, expected 1"
[ "$(grep -c 'Bitmap introuvable' "$WORK/out")" -eq 1 ] || fail "two sheets missing: not one message"
grep -q 'btn\.bmp' "$WORK/out" || fail "two sheets missing: the message is not the last failure's"

# Runs the game in the copy in the background; its output, line by line, can
# be watched while it runs.
start_in_copy() {
    (cd "$WORK/g" && exec env XDG_CONFIG_HOME="$WORK/config" "$@" "$BIN" > "$WORK/out" 2>&1) &
    GAME_PID=$!
}

# Without music: one line, then the menu runs until the window is closed
# (SIGTERM arrives as a close request).
game_without sound/test.wav
start_in_copy
wait_for 10 grep -q '^Musique introuvable: .*test\.wav' "$WORK/out" || fail "no music message"
sleep 0.5
kill -0 "$GAME_PID" 2> /dev/null || fail "the game stopped without its music"
kill -TERM "$GAME_PID"
expect_clean_end
[ "$(wc -l < "$WORK/out")" -eq 2 ] || fail "unexpected output without music"

# Without a sound device: start-up says so in one line, and the game still
# runs, silently.
game_without
start_in_copy SDL_AUDIODRIVER=no-such-driver
wait_for 10 grep -q '^Son indisponible: ' "$WORK/out" || fail "start-up did not report the missing sound"
sleep 0.5
[ "$(wc -l < "$WORK/out")" -eq 1 ] || fail "more than one line about the missing sound"
kill -0 "$GAME_PID" 2> /dev/null || fail "the game stopped without a sound device"
kill -TERM "$GAME_PID"
expect_clean_end
echo "startup: all checks passed"
