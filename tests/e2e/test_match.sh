#!/usr/bin/env bash
# A two-player match in a real window: choose 2 players and a level, launch,
# walk player 1 with the arrow keys, pause with p and resume with space, leave
# with Escape back to the same settings screen.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x
start_game

click 406 225    # Jouer
point 10 10
settle > /dev/null
point 227 312    # two players (already chosen: nothing to see change)
press_briefly
click 509 352    # the first level
point 262 480    # over Lancer
settings=$(settle)
click 262 480    # Lancer: the match starts once the button is up
wait_change "$settings" || fail "the match did not start"
sleep 0.5

corner=$(look 705 473 64 127)   # player 1 in its corner
xdotool keydown Left
sleep 0.8
xdotool keyup Left
wait_for 2 looks_unlike "$corner" 705 473 64 127 || fail "player 1 did not walk away from its corner"

xdotool key p
sleep 0.5
paused=$(look)
sleep 1.2
[ "$(look)" = "$paused" ] || fail "the screen changed during the pause"
panel=$(look 240 204 320 192)
xdotool key space
wait_change "$panel" 240 204 320 192 || fail "the match did not resume"

xdotool key Escape
wait_look "$settings" || fail "Escape did not lead back to the same settings screen"

close_window
expect_clean_end
echo PASS
