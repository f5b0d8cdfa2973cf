#!/usr/bin/env bash
# Two games meet by a room's code at the lobby server, on 127.0.0.1.
#
# The host, through the menus only: on the match settings screen, "serveur",
# the server it remembers erased and the test's server typed, Enter (back on
# the settings screen, which shows the new server under the online row, the
# server kept in its settings file), then
# "heberger": the window shows the room's code, large, and the game prints it.
# The guest, given the server with --server: "rejoindre" with a code one
# character off is refused within moments, on screen and on its output, and
# the guest comes back to the match settings screen; "rejoindre" again with
# the host's code in lower case, and both windows show the same match, an
# arrow held in the guest's window moves its fighter in both, and the server
# logged the join. The guest's window closes: the host says so.
#
# Usage: test_meet.sh GAME GAME_DIR SERVER. MEET_SHOTS=DIR keeps the
# screenshots of the server's entry, the room's code, the refusal and the
# match in DIR.
set -u
XVFB_SCREEN=1700x700x24
source "$(dirname "$0")/lib.sh" "$1" "$2"
SERVER_BIN=$(realpath "$3")
start_x
source "$HERE/two_games.sh"

SERVER_PID=""
stop_server() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2> /dev/null; }
trap 'stop_guest; stop_server; cleanup' EXIT

shot() { import -window "$WID" "$WORK/$1.png" 2> /dev/null; }

# The server, on a port the system picks for it on 127.0.0.1 only.
"$SERVER_BIN" --address 127.0.0.1 --port 0 > "$WORK/server" 2>&1 &
SERVER_PID=$!
wait_for 10 grep -q '^listening on UDP port [0-9]' "$WORK/server" ||
    fail "the server did not start: $(cat "$WORK/server")"
SERVER="127.0.0.1:$(sed -n 's/^listening on UDP port \([0-9]*\)$/\1/p' "$WORK/server")"

# The line a game prints when its online attempt ends (screens/online_lines.cpp).
ENDED="^(Adresse|Impossible|Pas de reponse|L.hote|Versions|Desynchronisation|L.autre|Partie terminee"
ENDED+="|Connexion perdue|La connexion|Un code|Code inconnu|Cette salle|Le serveur|Trop de"
ENDED+="|Ce jeu|La salle|Vous avez)"
# Either game's output from line $2 on has such a line: a wait for the match
# ends there rather than at its bound.
ended_since() { tail -n "+$2" "$1" | grep -Eq "$ENDED"; }
lines_in() { echo $(($(wc -l < "$1") + 1)); }

# The host remembers another server and the port it waits on.
old_server=salle-c:27961
mkdir -p "$WORK/config-0/brevalis"
printf 'server = %s\nhost-port = %s\n' "$old_server" "$(pick_port)" > "$WORK/config-0/brevalis/settings"

# --- The host opens a room -----------------------------------------------------

start_host
click 406 225    # Jouer
# The settings screen shows the server set beside "serveur", at the bottom.
point 10 10
settings_top=$(settle look 0 0 800 560)
server_line=$(look 0 560 800 40)
retype_entry 340 577 ${#old_server} "$SERVER"    # serveur, under the row
settings_screen=$SETTINGS_LOOK
shot server-entry
xdotool key Return
wait_look "$settings_top" 0 0 800 560 || fail "Enter did not go back to the match settings screen"
looks_unlike "$server_line" 0 560 800 40 || fail "the settings screen does not show the new server"
grep -qx "server = $SERVER" "$WORK/config-0/brevalis/settings" ||
    fail "the host did not keep the server: $(cat "$WORK/config-0/brevalis/settings")"

click 350 542    # heberger
told() { grep -q '^Salle ouverte sur ' "$WORK/out" || ended_since "$WORK/out" 1; }
wait_for 10 told || fail "the host did not open a room"
CODE=$(sed -n "s/^Salle ouverte sur $SERVER: code \([0-9A-Z]\{6\}\)\$/\1/p" "$WORK/out")
[ ${#CODE} -eq 6 ] || fail "no room code at $SERVER in the host's output"
grep -q "^room $CODE opened by 127\.0\.0\.1:" "$WORK/server" ||
    fail "the server did not log the room: $(cat "$WORK/server")"

# The code, three times the large font, centred at y = 220: its last two
# letters, right of where the line "connexion au serveur ..." ends.
code_drawn() { [ "$(crop 460 220 120 81 | tr -d '\0' | head -c 1 | wc -c)" -gt 0 ]; }
wait_for 5 code_drawn || fail "the host's window does not show the code"
looks_unlike "$settings_screen" || fail "the host's window still shows the settings screen"
shot code

# --- A wrong code, then the right one ------------------------------------------

start_guest "$WORK/guest" --server "$SERVER"
WID=$GUEST_WID
wait_for 10 drawn || fail "the guest's window was never drawn"
grep -qx "server = $SERVER" "$WORK/config-850/brevalis/settings" ||
    fail "the guest did not keep the server given by --server"
click 406 225    # Jouer

# One character off: still a code, not the host's.
wrong=$([ "${CODE:0:1}" = A ] && echo B || echo A)${CODE:1}
retype_entry 520 542 0 "$wrong"    # rejoindre
guest_settings=$SETTINGS_LOOK
xdotool key Return
refused() { grep -qx "Code inconnu ou expire: verifiez-le aupres de l'hote" "$WORK/guest"; }
wait_for 3 refused || fail "the wrong code $wrong was not refused: $(cat "$WORK/guest")"
band_shown() { [ "$(crop 0 270 24 60 | tr -d '\0' | wc -c)" -eq 0 ] && [ "$(crop 24 280 300 16 | tr -d '\0' | wc -c)" -gt 0 ]; }
wait_for 2 band_shown || fail "the guest's window does not show the refusal"
shot refused
grep -q "^refused 127\.0\.0\.1:[0-9]*: no such room" "$WORK/server" ||
    fail "the server did not log the wrong code: $(cat "$WORK/server")"
wait_for 10 looks_like "$guest_settings" || fail "the guest did not come back to the match settings"

# The host's code in lower case, over the wrong one offered again.
retype_entry 520 542 ${#wrong} "${CODE,,}"
host_from=$(lines_in "$WORK/out")
guest_from=$(lines_in "$WORK/guest")
xdotool key Return

# Both games' lines and the server's, for a failure to join.
outputs() { printf -- '--- guest:\n%s\n--- server:\n%s\n' "$(cat "$WORK/guest")" "$(cat "$WORK/server")"; }
in_match() {
    ended_since "$WORK/out" "$host_from" && fail "the host's attempt ended: $(outputs)"
    ended_since "$WORK/guest" "$guest_from" && fail "the guest's attempt ended: $(outputs)"
    same_arena
}
wait_for 15 in_match || fail "the two windows do not show the same match: $(outputs)"
shot match
grep -q "^room $CODE joined by 127\.0\.0\.1:" "$WORK/server" ||
    fail "the server did not log the join: $(cat "$WORK/server")"
guest_walks

# --- The guest leaves ------------------------------------------------------------

python3 "$HERE/xwin.py" close "$GUEST_WID"
wait_for 3 grep -qx "L'autre joueur a quitte la partie" "$WORK/out" ||
    fail "the host did not see the guest leave"
guest_ended
WID=$HOST_WID
close_window
expect_clean_end
[ -n "${MEET_SHOTS:-}" ] && cp "$WORK"/*.png "$MEET_SHOTS"/
echo "meet: all checks passed"
