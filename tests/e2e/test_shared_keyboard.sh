#!/usr/bin/env bash
# Two people on one keyboard, no gamepad: the information screen shows the
# layouts, and in a two-player match player 0 walks on E S D F and strikes
# with Left Ctrl while player 1 walks on the arrows and strikes with Right
# Ctrl, both at the same time.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x
start_game

# The information screen: the panel with both layouts, as the generator drew it
# (below its title bar), up to the colours a 16-bit screen can show.
click 243 318    # Information
point 10 10
settle > /dev/null
convert "$GAME_DIR/img/info.bmp" -crop 656x240+0+40 +repage "$WORK/info_drawn.png"
panel_differs() {
    import -window "$WID" -crop 656x240+72+199 +repage "$WORK/info_shown.png" 2> /dev/null
    compare -metric AE -fuzz 4% "$WORK/info_shown.png" "$WORK/info_drawn.png" null: 2>&1
}
panel_shown() { [ "$(panel_differs)" = 0 ]; }
wait_for 5 panel_shown ||
    fail "the information screen does not show the controls panel ($(panel_differs) pixels differ)"
click 662 480    # Retour
point 10 10
settle > /dev/null

click 406 225    # Jouer
point 10 10
settle > /dev/null
click 509 352    # the first level (two players is the default)
point 262 480
settings=$(settle)
click 262 480    # Lancer
wait_change "$settings" || fail "the match did not start"
sleep 0.5

# Each fighter's starting cell, and the band of the arena each one walks in.
corner0=$(look 32 41 64 127)
corner1=$(look 705 473 64 127)
band0() { look 32 70 736 99; }
band1() { look 32 473 736 127; }

both_left_corners() {
    looks_unlike "$corner0" 32 41 64 127 && looks_unlike "$corner1" 705 473 64 127
}
xdotool keydown f keydown Left
wait_for 5 both_left_corners || fail "the two fighters did not walk at the same time"
sleep 0.3
xdotool keyup f keyup Left
sleep 0.3
both_left_corners || fail "a fighter came back to its corner"

# Standing still, then both strike together: each band shows its strike.
standing0=$(band0)
standing1=$(band1)
sleep 0.3
[ "$(band0)" = "$standing0" ] && [ "$(band1)" = "$standing1" ] ||
    fail "the arena changes with nobody moving"
both_struck() {
    [ "$(band0)" != "$standing0" ] && [ "$(band1)" != "$standing1" ]
}
xdotool keydown Control_L keydown Control_R
wait_for 5 both_struck || fail "the two fighters did not strike together"
xdotool keyup Control_L keyup Control_R

# The left player's q and w are not player 1's in this layout: player 1 stays put.
sleep 0.5
standing1=$(band1)
xdotool keydown q keydown w
sleep 0.4
[ "$(band1)" = "$standing1" ] || fail "q or w acted for player 1 on the shared keyboard"
xdotool keyup q keyup w

xdotool key Escape
wait_look "$settings" || fail "Escape did not lead back to the settings screen"
close_window
expect_clean_end
echo PASS
