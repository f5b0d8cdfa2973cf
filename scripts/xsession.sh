# Helpers for scripts that run the game in a real window under Xvfb.
# Source it; call xsession_start, then game_start DIR [env...]; cleanup is trapped.

xsession_start() {
    for n in $(seq 90 130); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 1 100); do
            xdpyinfo >/dev/null 2>&1 && { xset r off; return 0; }
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
    done
    echo "could not start Xvfb" >&2
    return 1
}

xsession_stop() {
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
}

# game_start GAME_BINARY GAME_DIR: runs the game there (stdout to $WORK/out),
# waits for its window and focuses it. Sets GAME_PID and WID.
game_start() {
    (cd "$2" && exec env SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" "$1" >"$WORK/out" 2>"$WORK/err") &
    GAME_PID=$!
    WID=""
    for _ in $(seq 1 100); do
        WID="$(xdotool search --name '^Brevalis$' 2>/dev/null | head -n1)" && [ -n "$WID" ] && break
        sleep 0.1
    done
    [ -n "$WID" ] || { echo "no game window"; return 1; }
    xdotool windowfocus --sync "$WID" 2>/dev/null || true
    sleep 0.5
}

# shot NAME: the game window's pixels, as $WORK/NAME.png
shot() { xwd -silent -id "$WID" | convert xwd:- "$WORK/$1.png"; }

# differs A B X Y W H: true when region (X, Y, W, H) of two shots differs
differs() {
    local n
    n=$(compare -metric AE \
        <(convert "$WORK/$1.png" -crop "$5x$6+$3+$4" +repage png:-) \
        <(convert "$WORK/$2.png" -crop "$5x$6+$3+$4" +repage png:-) null: 2>&1 || true)
    [ "${n%%.*}" != "0" ]
}

# click X Y: press and release mouse button 1 at window coordinates
click() {
    xdotool mousemove --window "$WID" "$1" "$2"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.15
    xdotool mouseup 1
    sleep 0.4
}

# wait_exit SECONDS: waits for the game to end; its status goes in STATUS
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 "$GAME_PID" 2>/dev/null; then
            wait "$GAME_PID" && STATUS=0 || STATUS=$?
            GAME_PID=""
            return 0
        fi
        sleep 0.1
    done
    echo "the game did not end within $1 s"
    return 1
}

fail() { echo "FAIL: $*"; exit 1; }

# close_window: asks the game window to close, like a window manager would.
close_window() { python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$WID"; }
