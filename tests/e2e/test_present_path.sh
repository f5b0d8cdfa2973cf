#!/usr/bin/env bash
# The present path: by default the game's window is drawn by SDL's software
# renderer; SDL_RENDER_DRIVER=opengl still selects the OpenGL one. On either
# path, killing the X server under a running match ends the game within two
# seconds with a message on stdout and a non-zero status.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
g++ -O2 -shared -fPIC "$HERE/renderer_report.cpp" $(pkg-config --cflags sdl) -ldl \
    -o "$WORK/report.so" || fail "could not build the renderer report"

# $1: the renderer expected; the rest: environment for the game.
check_path() {
    local expected=$1
    shift
    start_x
    start_game "$(preload "$WORK/report.so")" RENDERER_REPORT="$WORK/renderer" "$@"
    [ "$(cat "$WORK/renderer")" = "$expected" ] ||
        fail "$*: drawn by '$(cat "$WORK/renderer")', expected '$expected'"

    click 406 225    # Jouer
    point 10 10
    settings=$(settle)
    click 262 480    # Lancer
    wait_change "$settings" || fail "the match did not start"
    sleep 0.5

    kill "$XVFB_PID"
    wait "$XVFB_PID" 2> /dev/null
    XVFB_PID=""
    wait_for 2 bash -c "! kill -0 $GAME_PID 2>/dev/null" ||
        fail "$*: still running 2 s after the display went away"
    wait "$GAME_PID"
    STATUS=$?
    GAME_PID=""
    [ "$STATUS" -ne 0 ] || fail "$*: status 0 after losing the display"
    grep -q '^Affichage perdu' "$WORK/out" || fail "$*: no message about the lost display"
    echo "$expected: ok"
}

check_path software
check_path opengl SDL_RENDER_DRIVER=opengl
echo PASS
