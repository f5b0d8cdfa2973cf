#!/usr/bin/env bash
# The menu in a real window: hover images, the press latch, every screen and
# back, and the quit button.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x
start_game

# Main screen with the pointer away from every button.
point 10 10
main=$(settle)
quit_button=$(look 256 384 300 64)

# Hovering the first button swaps its image and nothing else.
point 406 225
wait_change "$main" || fail "no hover image on the first button"
[ "$(look 256 384 300 64)" = "$quit_button" ] || fail "hovering one button changed another"
hovered=$(settle)

# Held down, the press leaves the bare background until the button is up.
xdotool mousedown 1
wait_change "$hovered" || fail "the press was not seen"
held=$(settle)
[ "$(look 256 384 300 64)" != "$quit_button" ] || fail "buttons still drawn while held"
point 406 416  # dragging onto the quit button while held does nothing
sleep 0.3
[ "$(look)" = "$held" ] || fail "the window changed while the button was held"
point 406 225
xdotool mouseup 1
wait_change "$held" || fail "the settings screen did not appear"
settings=$(settle)
[ "$settings" != "$main" ] || fail "still on the main screen"

# Each screen's back button leads to exactly the main screen we started from.
back_to_main() {
    click "$1" "$2"
    point 10 10
    wait_look "$main" || fail "back from $3 did not show the main screen"
}
back_to_main 662 480 settings
for screen in "243 318 information" "633 318 options"; do
    set -- $screen
    click "$1" "$2"
    point 10 10
    shown=$(settle)
    [ "$shown" != "$main" ] && [ "$shown" != "$settings" ] || fail "$3 screen not shown"
    back_to_main 662 482 "$3"
done

# Quit ends the program once the mouse button is up.
point 406 416
settle > /dev/null
xdotool mousedown 1
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null || fail "quit acted before the mouse button was released"
xdotool mouseup 1
expect_clean_end
echo "menu: all checks passed"
