#!/usr/bin/env bash
# Two games on one X server play two online matches over 127.0.0.1.
#
# From the command line: the host waits with --host, the guest joins with
# --join; both windows show the same arena, an arrow held in the guest's
# window moves its fighter in both, then the guest's window closes and the
# host says so and goes back to the menu.
#
# Through the menus, with clicks and keys only: the host picks an arena on the
# match settings screen and clicks "heberger" (on the port its settings name);
# a second guest clicks "rejoindre", erases the address it remembers, types
# 127.0.0.1:PORT and joins, and keeps that address in its settings file. One
# side pauses and the other resumes; they play on to the first quiz (a minute
# of match time), both windows show the same question, each answers, both show
# the same reveal and then the same scores. The host's window closes: the
# guest says so and comes back to the match settings screen.
#
# ONLINE_SHOTS=DIR keeps the screenshots of the hosting and joining screens,
# the quiz, the reveal and the message in DIR.
set -u
XVFB_SCREEN=1700x700x24
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x

source "$HERE/two_games.sh"

# Two ports: one for --host, one for the menu's "heberger".
PORT=$(pick_port)
MENU_PORT=$(pick_port "$PORT")

# The host's settings: the port "heberger" waits on.
mkdir -p "$WORK/config-0/brevalis"
echo "host-port = $MENU_PORT" > "$WORK/config-0/brevalis/settings"

# --- From the command line ---------------------------------------------------

start_host --host "$PORT"
waiting=$(settle)

start_guest "$WORK/guest" --join "127.0.0.1:$PORT"

# Both show the match, the same arena on both sides.
wait_for 10 looks_unlike "$waiting" || fail "the host never left its waiting screen"
wait_for 10 same_arena || fail "the two windows do not show the same match"
first_arena=$(arena "$HOST_WID")
guest_walks

# The guest closes its window: the host says so within a second or two.
python3 "$HERE/xwin.py" close "$GUEST_WID"
wait_for 2 grep -q "quitte la partie" "$WORK/out" || fail "the host did not see the guest leave"
guest_ended
grep -q 'Partie enregistree' "$WORK/guest" || fail "the guest kept no replay"
grep -q 'Partie enregistree' "$WORK/out" || fail "the host kept no replay"

# Each side's replay plays headless to the digest it recorded.
for side in 0 850; do
    replay="$WORK/state-$side/brevalis/last-match.replay"
    "$BIN" --replay "$replay" --headless > "$WORK/replay-$side" 2>&1 ||
        fail "the replay of side $side does not end on its digest: $(cat "$WORK/replay-$side")"
done
# And both are one match, cut at the tick the guest left on: the same scores,
# clock and digest.
cmp -s "$WORK/replay-0" "$WORK/replay-850" ||
    fail "the two replays end apart: $(cat "$WORK/replay-0") / $(cat "$WORK/replay-850")"

# --- Through the menus -------------------------------------------------------

# A new guest, remembering another address. With the pointer off both
# windows, the host is back at the menu once it shows what the fresh game shows.
remembered=salle-b:27960
mkdir -p "$WORK/config-850/brevalis"
echo "address = $remembered" > "$WORK/config-850/brevalis/settings"
xdotool mousemove 820 650
start_guest "$WORK/guest2"
wait_for 10 same 0 0 800 600 || fail "the host did not come back to its menu"

# The host: "Jouer", the open field, "heberger".
WID=$HOST_WID
click 406 225    # Jouer
point 574 352    # the open field, the middle arena
press_briefly
port_free "$MENU_PORT" || fail "port $MENU_PORT is taken before the host waits on it"
click 350 542    # heberger
wait_for 10 port_held "$MENU_PORT" || fail "the host does not wait on port $MENU_PORT"
import -window "$HOST_WID" "$WORK/hosting.png" 2> /dev/null

# The guest: "Jouer", then "rejoindre", whose address it types.
WID=$GUEST_WID
click 406 225    # Jouer
retype_entry 520 542 ${#remembered} "127.0.0.1:$MENU_PORT"    # rejoindre
guest_settings=$SETTINGS_LOOK
import -window "$GUEST_WID" "$WORK/joining.png" 2> /dev/null
xdotool key Return

wait_for 15 same_arena || fail "the two windows do not show the same match after the menus"
[ "$(arena "$HOST_WID")" != "$first_arena" ] || fail "the host's arena was not the one picked"
wait_for 5 grep -qx "address = 127.0.0.1:$MENU_PORT" "$WORK/config-850/brevalis/settings" ||
    fail "the guest did not keep the address: $(cat "$WORK/config-850/brevalis/settings")"

# The scores as the match starts, both sides (left of the energy bars).
SCORES=(15 8 52 34)
SCORES1=(735 8 52 34)
scores() { echo "$(WID=$1 look "${SCORES[@]}") $(WID=$1 look "${SCORES1[@]}")"; }
start_scores=$(scores "$HOST_WID")

# The host pauses: both windows show the pause panel. Its top-left corner and
# the strip where the quiz's countdown bar runs are the panel's own, whatever
# the arena; the guest resumes.
CORNER=(244 208 116 18)
BAR=(367 228 80 10)
WID=$HOST_WID
arena_corner=$(look "${CORNER[@]}")
xdotool windowfocus "$HOST_WID"
xdotool key p
wait_for 5 looks_unlike "$arena_corner" "${CORNER[@]}" || fail "the host did not pause"
paused=$(settle)
panel_corner=$(look "${CORNER[@]}")
panel_strip=$(look "${BAR[@]}")
wait_for 5 same 0 0 800 560 || fail "the guest does not show the pause"
xdotool windowfocus "$GUEST_WID"
xdotool key space
wait_change "$paused" || fail "the guest did not resume the match"

# The first quiz, a minute into the match: both show its panel and the same
# question and answers.
wait_for 80 looks_like "$panel_corner" "${CORNER[@]}" || fail "no quiz on the host"
WID=$GUEST_WID
wait_for 5 looks_like "$panel_corner" "${CORNER[@]}" || fail "no quiz on the guest"
QUESTION=(245 250 310 65)
wait_for 5 same "${QUESTION[@]}" || fail "the two windows show different questions"
import -window "$HOST_WID" "$WORK/quiz.png" 2> /dev/null

# The host strikes (answer 1), the guest throws (answer 2): one of them is
# right. Both show the same reveal, with no countdown left.
xdotool windowfocus "$HOST_WID"
xdotool key q
xdotool windowfocus "$GUEST_WID"
xdotool key w
revealed() { same 240 204 320 192 && WID=$HOST_WID looks_like "$panel_strip" "${BAR[@]}"; }
wait_for 5 revealed || fail "the two windows do not show the same reveal"
import -window "$HOST_WID" "$WORK/reveal.png" 2> /dev/null

# Play goes on with the same scores on both sides, one of them 40 up.
scores_agree() {
    local host
    host=$(scores "$HOST_WID") && [ "$host" != "$start_scores" ] && [ "$host" = "$(scores "$GUEST_WID")" ]
}
wait_for 10 scores_agree || fail "the scores after the quiz differ or did not change"

# The host's window closes: the game ends cleanly, the guest says so over its
# last picture and comes back to the match settings screen.
WID=$HOST_WID
close_window
expect_clean_end
wait_for 3 grep -q "quitte la partie" "$WORK/guest2" ||
    fail "the guest did not see the host leave: $(cat "$WORK/guest2")"
WID=$GUEST_WID
band_shown() { [ "$(crop 0 270 24 60 | tr -d '\0' | wc -c)" -eq 0 ] && [ "$(crop 24 280 300 16 | tr -d '\0' | wc -c)" -gt 0 ]; }
wait_for 2 band_shown || fail "the guest's window does not show the message"
import -window "$GUEST_WID" "$WORK/message.png" 2> /dev/null
point 520 542
wait_for 10 looks_like "$guest_settings" || fail "the guest did not come back to the match settings"

# The guest quits from there; its settings still hold the address it typed.
close_window
guest_ended
tail -n 1 "$WORK/guest2" | grep -qx 'Le programme est termine' || fail "no closing line from the guest"
grep -qx "address = 127.0.0.1:$MENU_PORT" "$WORK/config-850/brevalis/settings" ||
    fail "the guest's settings lost the address"
[ -n "${ONLINE_SHOTS:-}" ] && cp "$WORK"/*.png "$ONLINE_SHOTS"/
echo "online: all checks passed"
