#!/usr/bin/env bash
# The picture's size on a 2560 x 1440 screen. Fullscreen fills the height by
# default ("plein": 1920 x 1440 at x 320, a factor of 2.4); "net" on the
# options screen keeps to whole factors (1600 x 1200 at 480, 120). The
# double window ("x2") is 1600 x 1200. At each size the buttons answer the
# mouse at their scaled places, and the next run starts with the choices
# made, from the settings file.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
XVFB_SCREEN=2560x1440x24 start_x
start_game SDL_VIDEO_WINDOW_POS=0,0

# Screen coordinates of picture point ($1, $2) at factor $3 from ($4, $5),
# inside the block. A look of the whole screen takes a second or two on a
# loaded machine, hence the long waits.
at() { awk -v x="$1" -v y="$2" -v f="$3" -v ox="$4" -v oy="$5" \
    'BEGIN { printf "%d %d", ox + (x + 0.5) * f, oy + (y + 0.5) * f }'; }
# Clicks picture point ($1, $2) at factor $3 from ($4, $5), the button held
# until the picture reacts, then moves the pointer off every button.
click_placed() {
    local x y placed before
    read -r x y <<< "$(at "$@")"
    placed=$(awk -v f="$3" -v ox="$4" -v oy="$5" \
        'BEGIN { printf "%d %d %d %d", 800 * f, 600 * f, ox, oy }')
    point "$x" "$y"
    # shellcheck disable=SC2086
    before=$(settle look_placed $placed)
    xdotool mousedown 1
    # shellcheck disable=SC2086
    wait_for 15 placed_isnt "$before" $placed || fail "no reaction to a press at $1,$2"
    xdotool mouseup 1
    point 1 1
}
main_is() { placed_is "$MAIN" "$@"; }
main_isnt() { placed_isnt "$MAIN" "$@"; }
black() { [ "$(brightness "$@")" = 0 ]; }
settings_file() { cat "$WORK/config/brevalis/settings"; }

point 10 10
MAIN=$(settle)

# "plein": 2.4
xdotool key F11
find_window_sized 2560 1440
wait_for 15 main_is 1920 1440 320 0 || fail "plein: not the menu at 1920 x 1440, x 320"
for border in "0 0 320 1440" "2240 0 320 1440"; do
    black $border || fail "plein: the border at $border is not black"
done
click_placed 633 318 2.4 320 0  # Option
wait_for 15 main_isnt 1920 1440 320 0 ||
    fail "plein: Option did not open the options screen"
click_placed 450 326 2.4 320 0  # "net"

# "net": 2
wait_for 15 black 320 0 160 1440 ||
    fail "net: the picture did not shrink to whole factors"
click_placed 662 480 2 480 120  # Retour
wait_for 15 main_is 1600 1200 480 120 || fail "net: not the menu at 1600 x 1200, (480, 120)"
black 0 0 2560 120 || fail "net: the border above the picture is not black"
settings_file | grep -qx 'fill = 0' || fail "the settings file does not say fill = 0"

# The double window.
xdotool key F11
find_window_sized 800 600
wait_look "$MAIN" || fail "the window does not show the menu"
click 633 318                   # Option
click_placed 560 364 1 0 0      # "x2"
find_window_sized 1600 1200
click_placed 662 480 2 0 0      # Retour
wait_for 15 main_is 1600 1200 0 0 || fail "x2: not the menu doubled in a 1600 x 1200 window"
close_window
expect_clean_end
settings_file | grep -qx 'window-scale = 2' || fail "the settings file does not say window-scale = 2"

# The next run opens the double window, and goes fullscreen by whole factors.
start_game SDL_VIDEO_WINDOW_POS=0,0
find_window_sized 1600 1200
wait_for 15 main_is 1600 1200 0 0 || fail "the next run does not open the double window"
xdotool key F11
find_window_sized 2560 1440
wait_for 15 main_is 1600 1200 480 120 || fail "the next run does not keep to whole factors"
click_placed 406 225 2 480 120  # Jouer
wait_for 15 main_isnt 1600 1200 480 120 ||
    fail "net: Jouer did not answer at its doubled place"
close_window
expect_clean_end
echo PASS
