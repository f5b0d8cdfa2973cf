# Shared by the end-to-end tests: a private Xvfb, the game in it, and helpers
# that move the real mouse (XTEST) and read the window back.
#
# Usage in a test:  source lib.sh "$binary" "$gamedir"; start_x; start_game ...
# Everything started here is stopped by the EXIT trap.

BIN=$(realpath "$1")
GAME_DIR=$(realpath "$2")
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d /tmp/brevalis-e2e.XXXXXX)
# On the sanitizer build, leak reports at exit would come from SDL and the
# libraries it loads (dbus, Mesa), whose stacks cannot be told apart from
# ours; the unit tests check our own allocations for leaks.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
XVFB_PID=""
GAME_PID=""
WID=""

# The game goes before its X server: an X client that loses its server can
# hang in its exit handlers.
cleanup() {
    if [ -n "$GAME_PID" ]; then
        kill "$GAME_PID" 2> /dev/null
        wait_for 5 bash -c "! kill -0 $GAME_PID 2>/dev/null" || kill -9 "$GAME_PID" 2> /dev/null
    fi
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' TERM

# Ends the test, also from inside a $(...) subshell, which would otherwise
# only end itself.
fail() {
    echo "FAIL: $*" >&2
    [ -f "$WORK/out" ] && { echo "--- game output:" >&2; cat "$WORK/out" >&2; }
    [ "$BASHPID" != "$$" ] && kill -TERM $$
    exit 1
}

# Polls a command until it succeeds, for up to $1 seconds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.05
    done
}

# The game's window, within 30 s (a build beside the test can starve the
# game's start). A window torn down while xdotool walks the tree (the game
# may set its video mode more than once) makes a search fail with an X
# error, so each search is retried rather than trusted once.
find_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --name '^Brevalis$' 2>/dev/null | head -1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# A fresh X server on a free display (XVFB_SCREEN sets its size, 1024x768x24
# by default), with key repeat off.
start_x() {
    exec 3> "$WORK/display"
    Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    exec 3>&-
    wait_for 10 grep -q '[0-9]' "$WORK/display" || fail "Xvfb did not start"
    export DISPLAY=":$(tr -dc 0-9 < "$WORK/display")"
    wait_for 10 xdpyinfo > /dev/null 2>&1 || fail "Xvfb does not answer"
    xset r off
}

# Runs the game from the game directory (extra arguments are environment
# assignments) and waits for its window and its first menu frame. Its
# settings and its last match live in the test's own directory.
start_game() {
    (cd "$GAME_DIR" && exec env SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$WORK/config" \
        XDG_STATE_HOME="$WORK/state" "$@" "$BIN" > "$WORK/out" 2>&1) &
    GAME_PID=$!
    WID=$(find_window) || fail "no game window"
    xdotool windowfocus "$WID" 2>/dev/null || true
    wait_for 10 drawn || fail "the menu was never drawn"
}

# The LD_PRELOAD for a shim of ours ($1). On the sanitizer build its runtime
# comes first, as it does when the game starts on its own.
preload() {
    local asan
    asan=$(ldd "$BIN" | awk '/libasan/ {print $3}')
    echo "LD_PRELOAD=${asan:+$asan }$1"
}

# Switching fullscreen makes a new window: waits for the game's window to be
# $1 x $2 and takes it as WID, focused.
find_window_sized() {
    local w
    for _ in $(seq 100); do
        for w in $(xdotool search --name '^Brevalis$' 2> /dev/null); do
            if xwininfo -id "$w" 2> /dev/null | grep -q "Width: $1\$" &&
                xwininfo -id "$w" 2> /dev/null | grep -q "Height: $2\$"; then
                WID=$w
                xdotool windowfocus "$WID" 2> /dev/null || true
                return 0
            fi
        done
        sleep 0.05
    done
    fail "no $1 x $2 game window"
}

# The window shows something other than black.
drawn() {
    [ "$(crop 0 0 800 600 | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]
}

# Raw RGB bytes of a rectangle of the window, straight from the X server.
crop() {
    import -window "$WID" -crop "${3}x${4}+${1}+${2}" +repage -depth 8 rgb:- 2> /dev/null
}

# A fingerprint of a rectangle (the whole window without arguments).
look() {
    if [ $# -eq 0 ]; then set -- 0 0 800 600; fi
    crop "$@" | md5sum | cut -d' ' -f1
}

# Waits until the rectangle's fingerprint is, or is no longer, a given one.
looks_like() { [ "$(look "${@:2}")" = "$1" ]; }
looks_unlike() { [ "$(look "${@:2}")" != "$1" ]; }
wait_look() { wait_for 5 looks_like "$@"; }
wait_change() { wait_for 5 looks_unlike "$@"; }

# The 800 x 600 picture as it sits scaled to $1 x $2 at ($3, $4) in the
# window, brought back to its own size by taking the middle of each block,
# in the same fingerprint as look().
look_placed() {
    import -window "$WID" -crop "${1}x${2}+${3}+${4}" +repage miff:- 2> /dev/null |
        convert - -sample '800x600!' -depth 8 rgb:- | md5sum | cut -d' ' -f1
}
placed_is() { [ "$(look_placed "${@:2}")" = "$1" ]; }
placed_isnt() { [ "$(look_placed "${@:2}")" != "$1" ]; }

# Mean brightness (0 to 1) of a rectangle of the window.
brightness() {
    import -window "$WID" -crop "${3}x${4}+${1}+${2}" +repage -format '%[fx:mean]' info: 2> /dev/null
}

point() { xdotool mousemove --window "$WID" "$1" "$2"; }

# Waits until two looks a moment apart agree: the menu has caught up with
# the pointer. Prints the fingerprint. Arguments name another look to take,
# e.g. settle look_placed 1440 1080 240 0.
settle() {
    local a b
    [ $# -eq 0 ] && set -- look
    b=$("$@")
    for _ in $(seq 50); do
        a=$b
        b=$("$@")
        [ "$a" = "$b" ] && { echo "$a"; return 0; }
    done
    fail "the window never settled"
}

# A real click: the button is held until the window has reacted to it, so no
# pass of the menu can miss the press. PRESSED keeps the look while held.
click() {
    point "$1" "$2"
    local before
    before=$(settle)
    xdotool mousedown 1
    wait_change "$before" || fail "no reaction to a press at $1,$2"
    PRESSED=$(look)
    xdotool mouseup 1
}

# Holds the mouse button a moment where the pointer is, for presses that
# should change nothing.
press_briefly() {
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
}

# From the main screen: a one-player match against the computer in the
# first arena, started and under way.
start_match_alone() {
    click 406 225    # Jouer
    point 168 315    # one player, against the computer
    press_briefly
    point 509 352    # the first arena
    press_briefly
    point 10 10
    local settings
    settings=$(settle)
    click 262 480    # Lancer
    wait_change "$settings" || fail "the match did not start"
}

# Asks the window to close, as a window manager's close button does.
close_window() { python3 "$HERE/xwin.py" close "$WID"; }

# Waits for the game to end; sets STATUS.
wait_exit() {
    wait_for "${1:-10}" bash -c "! kill -0 $GAME_PID 2>/dev/null" || fail "the game did not end"
    wait "$GAME_PID"
    STATUS=$?
    GAME_PID=""
}

# The game ended normally: status 0 and the closing line.
expect_clean_end() {
    wait_exit
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS, expected 0"
    tail -n 1 "$WORK/out" | grep -qx 'Le programme est termine' || fail "no closing line"
}
