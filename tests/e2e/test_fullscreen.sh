#!/usr/bin/env bash
# Fullscreen on a 1920 x 1080 screen: F11 and Alt+Enter switch both ways on
# the menu, during a match and on the pause screen. Fullscreen shows the same
# picture filling the screen's height, 1440 x 1080 at x 240 (a factor of
# 1.8), centred on black; the menu's buttons answer the mouse at their scaled
# places there, and the match clock runs on. An idle screen (the menu, the
# pause) that gets uncovered is drawn again.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
XVFB_SCREEN=1920x1080x24 start_x
# No window manager here moves a fullscreen window to the corner: start there.
start_game SDL_VIDEO_WINDOW_POS=0,0

# A look of the whole screen takes a second or two on a loaded machine,
# hence the long waits for them.
scaled_is() { placed_is "$1" 1440 1080 240 0; }
scaled_isnt() { placed_isnt "$1" 1440 1080 240 0; }
look_scaled() { look_placed 1440 1080 240 0; }
fullscreen() { find_window_sized 1920 1080; }
windowed() { find_window_sized 800 600; }

point 10 10
main=$(settle)
python3 "$HERE/xwin.py" cover 0.3
wait_look "$main" || fail "the menu was not drawn again once uncovered"
click 406 225    # Jouer
point 10 10
settings=$(settle)
click 662 480    # back to the main screen
point 10 10
wait_look "$main" || fail "not back on the main screen"

xdotool key F11
fullscreen
wait_for 15 scaled_is "$main" || fail "fullscreen does not show the menu 1440 x 1080 at x 240"
for border in "0 0 240 1080" "1680 0 240 1080"; do
    [ "$(brightness $border)" = 0 ] || fail "the border at $border is not black"
done

# "Jouer" at picture (406, 225) is at (240 + 1.8 * 406, 1.8 * 225) on screen,
# plus a little, to be inside the block.
point 972 406
wait_for 15 scaled_isnt "$main" || fail "no hover image under the scaled pointer"
hovered=$(look_scaled)
xdotool mousedown 1
wait_for 15 scaled_isnt "$hovered" || fail "the press on Jouer was not seen while scaled"
xdotool mouseup 1
point 20 20
wait_for 15 scaled_is "$settings" || fail "a click on Jouer did not open the settings while scaled"

xdotool keydown alt key Return keyup alt
windowed
point 10 10
wait_look "$settings" || fail "Alt+Enter did not bring back the window with the settings screen"

# A match: the clock keeps running through both switches.
click 262 480    # Lancer
wait_change "$settings" || fail "the match did not start"
sleep 0.5
clock=$(look 358 12 110 32)
xdotool key F11
fullscreen
sleep 1.5
xdotool key F11
windowed
wait_for 3 looks_unlike "$clock" 358 12 110 32 || fail "the match clock stopped"
before=$(look 358 12 110 32)
wait_for 3 looks_unlike "$before" 358 12 110 32 || fail "the match clock stopped after the switches"

# The pause screen switches too, and the match resumes afterwards.
xdotool key p
sleep 0.5
paused=$(look)
python3 "$HERE/xwin.py" cover 0.3
wait_look "$paused" || fail "the pause screen was not drawn again once uncovered"
xdotool keydown alt key Return keyup alt
fullscreen
wait_for 15 scaled_is "$paused" || fail "fullscreen does not show the pause screen"
xdotool key F11
windowed
wait_look "$paused" || fail "back from fullscreen, the pause screen is gone"
xdotool key space
wait_change "$paused" || fail "the match did not resume"

close_window
expect_clean_end
echo PASS
