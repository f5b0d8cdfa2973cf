#!/usr/bin/env bash
# The player's own questions at start-up, on SDL's dummy video driver: a file
# the game cannot play gets one line naming it, then the game runs on with its
# own questions; a good one is taken without a word. The shipped bank is
# never written.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
TOOL=$(dirname "$BIN")/brevalis-questions
shipped=$(md5sum < "$GAME_DIR/lv/question")

# Starts the game with the given arguments in a copy of the game directory
# (XDG_DATA_HOME set by the caller), lets its menu run a moment, closes it and prints its output
# without the closing line.
run_game() {
    (cd "$WORK/g" && exec "$BIN" "$@" > "$WORK/out" 2>&1) &
    GAME_PID=$!
    sleep 1  # the choice is made before the window opens
    kill -0 "$GAME_PID" 2> /dev/null || fail "the game stopped: $(cat "$WORK/out")"
    kill -TERM "$GAME_PID"
    expect_clean_end
    grep -v '^Le programme est termine$' "$WORK/out" | grep -v '^Son indisponible'
}

cp -rs "$GAME_DIR" "$WORK/g"
printf 'Capitale du Japon\n- Pekin\n* Tokyo\n\nDeux et deux\n* Quatre\n- Cinq\n' > "$WORK/g/mine.txt"
"$TOOL" compile "$WORK/g/mine.txt" "$WORK/g/mine" || fail "the tool refused a good text"
mkdir -p "$WORK/data/brevalis" "$WORK/empty"

export XDG_DATA_HOME="$WORK/empty"
out=$(run_game --questions /nonexistent/mine)
[ "$out" = "Questions ignorees, le jeu pose les siennes: /nonexistent/mine: No such file or directory" ] ||
    fail "missing file: $out"

# A relative path is the player's, from where the game was started; the text
# form is not a question file.
out=$(run_game --questions mine.txt)
case "$out" in
    "Questions ignorees, le jeu pose les siennes: $WORK/g/mine.txt: question 1: "*brevalis-questions*) ;;
    *) fail "text given as a question file: $out" ;;
esac

out=$(run_game --questions mine)
[ -z "$out" ] || fail "a good file was reported: $out"

export XDG_DATA_HOME="$WORK/data"
cp "$WORK/g/mine.txt" "$WORK/data/brevalis/question"
out=$(run_game)
case "$out" in
    "Questions ignorees, le jeu pose les siennes: $WORK/data/brevalis/question: question 1: "*) ;;
    *) fail "bad file in the data directory: $out" ;;
esac
cp "$WORK/g/mine" "$WORK/data/brevalis/question"
out=$(run_game)
[ -z "$out" ] || fail "a good file in the data directory was reported: $out"

[ "$(md5sum < "$GAME_DIR/lv/question")" = "$shipped" ] || fail "the shipped bank changed"
echo PASS
