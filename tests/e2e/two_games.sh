# Shared by the end-to-end tests where two games play online on one X server
# (sourced after lib.sh): free UDP ports, a second game beside the first, and
# the two windows compared. The host's window is HOST_WID, the guest's
# GUEST_WID; the guest's process, GUEST_PID, is stopped by the EXIT trap.

# UDP ports nothing holds, below the range the system hands out on its own.
port_free() {
    python3 -c "import socket, sys
socket.socket(socket.AF_INET, socket.SOCK_DGRAM).bind(('', int(sys.argv[1])))" "$1" 2> /dev/null
}
port_held() { ! port_free "$1"; }
pick_port() {
    local p=$((20000 + RANDOM % 12000))
    until [ "$p" != "${1:-}" ] && port_free "$p"; do p=$((20000 + RANDOM % 12000)); done
    echo "$p"
}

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

# The host's game at x = 0, output in $WORK/out (GAME_PID, so that lib.sh's
# helpers end it), and the guest's at x = 850, output in $1; the rest are
# their arguments. Each waits for its window and takes it.
start_host() {
    launch 0 "$WORK/out" "$@"
    GAME_PID=$LAUNCHED
    wait_for 15 new_window none > /dev/null || fail "no host window"
    HOST_WID=$(new_window none)
    WID=$HOST_WID
    wait_for 10 drawn || fail "the host's window was never drawn"
}
start_guest() {
    local out=$1
    shift
    launch 850 "$out" "$@"
    GUEST_PID=$LAUNCHED
    wait_for 15 new_window "$HOST_WID" > /dev/null || fail "no guest window"
    GUEST_WID=$(new_window "$HOST_WID")
}

# The same rectangle in both windows shows the same thing (and not nothing,
# as two windows gone would). The arena and the HUD leave out the corner
# figures, which differ by side.
NOTHING=$(printf '' | md5sum | cut -d' ' -f1)
same() {
    local a
    a=$(WID=$HOST_WID look "$@") && [ "$a" != "$NOTHING" ] && [ "$a" = "$(WID=$GUEST_WID look "$@")" ]
}
ARENA=(0 0 800 560)
same_arena() { same "${ARENA[@]}"; }
arena() { WID=$1 look "${ARENA[@]}"; }

# The guest's fighter walks left for a second: both windows show it moved.
guest_walks() {
    local before
    before=$(arena "$HOST_WID")
    xdotool windowfocus "$GUEST_WID"
    xdotool keydown Left
    sleep 1
    xdotool keyup Left
    wait_for 10 same_arena || fail "the windows disagree after the guest moved"
    [ "$(arena "$HOST_WID")" != "$before" ] || fail "the guest's move did not show"
}

# On the match settings screen of the window WID: opens the entry of the
# word at ($1, $2), erases the $3 characters it offers (it must offer some
# when $3 is not 0) and types $4, leaving Enter to the caller. The screen as
# it was with the pointer on the word stays in SETTINGS_LOOK.
retype_entry() {
    point "$1" "$2"
    SETTINGS_LOOK=$(settle)
    click "$1" "$2"
    local entry keys=()
    entry=$(settle)
    xdotool windowfocus "$WID"
    if [ "$3" -gt 0 ]; then
        for _ in $(seq "$3"); do keys+=(BackSpace); done
        xdotool key --delay 20 "${keys[@]}"
        wait_change "$entry" || fail "the entry at $1,$2 offered nothing to erase"
    fi
    xdotool type --delay 20 "$4"
}

# The guest's process ended with status 0.
guest_ended() {
    wait_for 10 bash -c "! kill -0 $GUEST_PID 2> /dev/null" || fail "the guest did not end"
    wait "$GUEST_PID"
    local status=$?
    GUEST_PID=""
    [ "$status" -eq 0 ] || fail "the guest's exit status $status"
}
