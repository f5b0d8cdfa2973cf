#!/usr/bin/env bash
# cmake --install into a temporary prefix: the installed files pass their
# validators (the lobby server's unit naming the installed server among
# them), the installed binary started from an unrelated directory finds its
# data, shows the menu and starts a match; without its data it says in one
# line where it looked.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
BUILD=$(dirname "$BIN")
PREFIX="$WORK/my games"  # a space in the path, as home directories may have

cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }

DATA="$PREFIX/share/games/brevalis"
for f in games/brevalis share/applications/brevalis.desktop share/man/man6/brevalis.6.gz \
    share/doc/brevalis/copyright; do
    [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
for size in 32 48 64 128 256; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/brevalis.png"
    file -b "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "icon ${size}x${size}: $(file -b "$icon" 2>&1)"
done
# The whole game directory, whatever it holds, and nothing of the build's own.
diff <(cd "$GAME_DIR" && find . -type f ! -name .stamp | sort) <(cd "$DATA" && find . -type f | sort) ||
    fail "the installed data differs from the game directory"

desktop-file-validate "$PREFIX/share/applications/brevalis.desktop" || fail "desktop entry"
grep -qxF "Exec=\"$PREFIX/games/brevalis\"" "$PREFIX/share/applications/brevalis.desktop" ||
    fail "the desktop entry does not start the installed binary"
metainfo=("$PREFIX"/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no metainfo file"
appstreamcli validate --no-net "${metainfo[0]}" > "$WORK/appstream.log" 2>&1 ||
    { cat "$WORK/appstream.log" >&2; fail "appstreamcli validate"; }
for page in "$PREFIX"/share/man/man6/*.6.gz; do
    man -l --warnings=all "$page" 2>&1 > /dev/null | grep . && fail "$page has warnings"
done
if [ -x "$BUILD/brevalis-questions" ]; then
    [ -x "$PREFIX/games/brevalis-questions" ] || fail "the question tool is not installed"
    [ -f "$PREFIX/share/man/man6/brevalis-questions.6.gz" ] || fail "no manual page for the question tool"
fi

# The lobby server's unit starts the server of this prefix, its path quoted
# for the space in it, and systemd reads it without a word.
[ -x "$PREFIX/games/brevalis-server" ] || fail "the lobby server is not installed"
unit="$PREFIX/lib/systemd/system/brevalis-server.service"
# shellcheck disable=SC2016  # systemd expands the variable, not the shell
grep -qxF "ExecStart=\"$PREFIX/games/brevalis-server\" \$BREVALIS_SERVER_OPTIONS" "$unit" ||
    fail "the unit does not start the installed server: $(grep ExecStart= "$unit" 2>&1)"
systemd-analyze verify --man=no "$unit" > "$WORK/verify.log" 2>&1 && [ ! -s "$WORK/verify.log" ] ||
    { cat "$WORK/verify.log" >&2; fail "systemd-analyze verify"; }

# Started the way a launcher does: from a directory unrelated to the game.
BIN="$PREFIX/games/brevalis"
GAME_DIR="$WORK/elsewhere"
mkdir -p "$GAME_DIR"
start_x
start_game
click 406 225    # Jouer
point 262 480    # over Lancer (two players, open field)
settings=$(settle)
click 262 480
wait_change "$settings" || fail "the installed game did not start a match"
close_window
expect_clean_end

# Without its data: one line naming every place searched, status 1.
mv "$DATA" "$WORK/moved"
(cd "$GAME_DIR" && SDL_VIDEODRIVER=dummy "$BIN" > "$WORK/out" 2>&1)
STATUS=$?
[ "$STATUS" -eq 1 ] || fail "without data: status $STATUS, expected 1"
[ "$(grep -vc '^$' "$WORK/out")" -eq 1 ] || fail "without data: not one line"
for place in "$DATA" "$PREFIX/games/game" "$GAME_DIR"; do
    grep -qF "$place" "$WORK/out" || fail "without data: $place is not named"
done
# The variable names the data wherever it was moved.
(cd "$GAME_DIR" && exec env BREVALIS_DATA_DIR="$WORK/moved" SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "$BIN" > "$WORK/out" 2>&1) &
GAME_PID=$!
sleep 1
kill -0 "$GAME_PID" 2> /dev/null || fail "the game did not run on data named by the variable"
kill -TERM "$GAME_PID"
expect_clean_end
echo "install: all checks passed"
