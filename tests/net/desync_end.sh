#!/usr/bin/env bash
# A desynchronisation end to end over 127.0.0.1, headless. online_side hosts
# through the game's own match screen; the game itself joins with --join.
#
# First a match the host leaves at tick 300: neither side says
# desynchronisation nor keeps a copy of the inputs. Then a match whose host
# damages its state at tick 150: both sides stop with the same one line, each
# keeps its replay and the copy of both players' inputs, every one of those
# files plays with --replay --headless to the end it recorded, and the game
# goes back to its menu rather than ending.
#
#   desync_end.sh ONLINE_SIDE BREVALIS GAME_DIR
set -u
SIDE=$1
BIN=$2
GAME_DIR=$3
WORK=$(mktemp -d)
PIDS=()
# On the sanitizer build, leak reports at exit would come from SDL and the
# libraries it loads; the unit tests check our own allocations for leaks.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
cleanup() {
    for pid in "${PIDS[@]}"; do
        kill -9 "$pid" 2> /dev/null
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy BREVALIS_DATA_DIR="$GAME_DIR"

fail() {
    echo "FAIL: $*"
    for out in "$WORK"/*.out; do
        echo "== $out"
        cat "$out"
    done
    exit 1
}

# Runs the command until it succeeds, for at most $1 seconds.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$until" ] && return 1
        sleep 0.1
    done
}

# Each side with directories of its own: its settings, its questions (none:
# the game's own), its replays. Run in the background, it becomes the
# program, so the process id the script keeps is the one to stop.
in_dirs() {
    local dir=$1
    shift
    mkdir -p "$dir"
    XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" exec "$@"
}

# One match: online_side hosts with the given orders and the game joins.
# Leaves the game running; HOST_STATUS holds the host's exit status.
play_match() {
    local name=$1
    shift
    in_dirs "$WORK/$name-host" "$SIDE" "$@" > "$WORK/$name-host.out" 2>&1 &
    local host=$!
    PIDS+=("$host")
    wait_for 10 grep -q '^port ' "$WORK/$name-host.out" || fail "$name: the host never listened"
    local port
    port=$(sed -n 's/^port //p' "$WORK/$name-host.out")
    in_dirs "$WORK/$name-game" "$BIN" --join "127.0.0.1:$port" > "$WORK/$name-game.out" 2>&1 &
    GAME_PID=$!
    PIDS+=("$GAME_PID")
    wait "$host"
    HOST_STATUS=$?
}

# The file a line of the output names after its text ($2), or nothing.
named_file() {
    sed -n "s|^$2 ||p" "$1" | head -n 1
}

# The replay plays headless to the digest it recorded.
plays() {
    "$BIN" --replay "$1" --headless > "$WORK/replay" 2>&1 ||
        fail "$1 does not play to its recorded end: $(cat "$WORK/replay")"
}

# The game went back to its menu rather than ending: it still runs once the
# message has had its 3 s. Headless, nothing else can tell, and nothing but
# a signal ends it.
back_to_menu() {
    local name=$1
    sleep 4
    kill -0 "$GAME_PID" 2> /dev/null || fail "$name: the game ended instead of going back to its menu"
    kill -9 "$GAME_PID"
    wait "$GAME_PID" 2> /dev/null
}

# A correct match: no desynchronisation on either side.
play_match fair --leave-at 300
[ "$HOST_STATUS" -eq 0 ] || fail "fair: the host's status $HOST_STATUS"
wait_for 5 grep -q 'Partie enregistree dans' "$WORK/fair-game.out" || fail "fair: the game kept no replay"
for side in host game; do
    out="$WORK/fair-$side.out"
    grep -qi 'desynchronisation' "$out" && fail "fair: the $side reported a desynchronisation"
    grep -q 'quitte la partie' "$out" || fail "fair: the $side did not see the host leave"
    plays "$(named_file "$out" 'Partie enregistree dans')"
done
ls "$WORK"/fair-*/state/brevalis/*desync* > /dev/null 2>&1 && fail "fair: a copy of the inputs was kept"
back_to_menu fair

# The host's state damaged: both sides stop on the same line.
play_match damaged --damage-at 150
[ "$HOST_STATUS" -eq 0 ] || fail "damaged: the host's status $HOST_STATUS"
wait_for 5 grep -q 'Les entrees des deux joueurs sont dans' "$WORK/damaged-game.out" ||
    fail "damaged: the game kept no copy of the inputs"
lines=()
for side in host game; do
    out="$WORK/damaged-$side.out"
    [ "$(grep -ci 'desynchronisation' "$out")" -eq 1 ] ||
        fail "damaged: the $side did not say desynchronisation once"
    lines+=("$(grep '^Desynchronisation au tick [0-9]*: ' "$out")")
    replay=$(named_file "$out" 'Partie enregistree dans')
    inputs=$(named_file "$out" 'Les entrees des deux joueurs sont dans')
    [ "$replay" = "$WORK/damaged-$side/state/brevalis/last-match.replay" ] ||
        fail "damaged: the $side's replay is at '$replay'"
    case "$inputs" in
        "$replay".desync-*) ;;
        *) fail "damaged: the $side's inputs are at '$inputs'" ;;
    esac
    plays "$replay"
    plays "$inputs"
done
[ -n "${lines[0]}" ] && [ "${lines[0]}" = "${lines[1]}" ] ||
    fail "damaged: the two lines differ: '${lines[0]}' and '${lines[1]}'"
back_to_menu damaged
echo "desync end to end: all checks passed (${lines[0]})"
