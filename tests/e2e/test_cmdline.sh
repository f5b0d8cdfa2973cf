#!/usr/bin/env bash
# The command line, run from a directory without data and with no display:
# --help and --version answer and exit 0 without opening anything; a wrong
# command line gives one line of usage and status 2; the help and the manual
# page describe every option the usage line names.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
MANUAL="$(dirname "$BIN")/dist/brevalis.6"
mkdir -p "$WORK/empty"

# Runs the game in the empty directory with no display; sets STATUS.
run() {
    (cd "$WORK/empty" && exec env -u DISPLAY SDL_VIDEODRIVER=no-such-driver "$BIN" "$@" \
        > "$WORK/out" 2>&1)
    STATUS=$?
}

run --help
[ "$STATUS" -eq 0 ] || fail "--help: status $STATUS"
head -n 1 "$WORK/out" | grep -q '^Usage: brevalis ' || fail "--help does not start with the usage"
options=$(head -n 1 "$WORK/out" | grep -o -- '--[a-z-]*' | sort -u)
[ "$(echo "$options" | wc -l)" -ge 5 ] || fail "the usage line names too few options: $options"
for option in $options; do
    grep -q "^  $option " "$WORK/out" || fail "--help does not explain $option"
    grep -q -- "^\.B.* \\\\-\\\\-${option#--}" "$MANUAL" || fail "the manual page does not describe $option"
done
grep -q BREVALIS_DATA_DIR "$WORK/out" || fail "--help does not name the data variable"
help=$(cat "$WORK/out")
run --questions q.txt --help
[ "$STATUS" -eq 0 ] && [ "$(cat "$WORK/out")" = "$help" ] || fail "--help after an option"

run --version
[ "$STATUS" -eq 0 ] || fail "--version: status $STATUS"
grep -qx 'Brevalis [0-9][0-9.]*' "$WORK/out" || fail "--version printed: $(cat "$WORK/out")"

# A wrong command line: one line saying what is wrong, then the usage.
while IFS='|' read -r args says; do
    read -ra argv <<< "$args"
    run "${argv[@]}"
    [ "$STATUS" -eq 2 ] || fail "$args: status $STATUS, expected 2"
    [ "$(wc -l < "$WORK/out")" -eq 1 ] || fail "$args: not one line"
    grep -q "$says.*Usage: brevalis " "$WORK/out" || fail "$args: $(cat "$WORK/out")"
done << 'CASES'
--bogus|option inconnue --bogus
-h|option inconnue -h
--replay|FICHIER manque apres --replay
--questions|FICHIER manque apres --questions
--headless extra|option inconnue extra
--watch|CODE manque apres --watch
--watch salle-b:27960|code invalide apres --watch: salle-b:27960
CASES

# No data where the variable points: one line naming it, status 1.
(cd "$WORK/empty" && BREVALIS_DATA_DIR=. "$BIN" > "$WORK/out" 2>&1)
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "no data: status $STATUS"
grep -qx "Donnees du jeu introuvables (img/ et lv/) dans: BREVALIS_DATA_DIR=$WORK/empty" "$WORK/out" ||
    fail "no data: $(cat "$WORK/out")"
echo "cmdline: all checks passed"
