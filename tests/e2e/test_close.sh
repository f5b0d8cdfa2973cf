#!/usr/bin/env bash
# Closing the window ends the game cleanly wherever the player is: on the
# main screen, while a button press is still held, and in the middle of a match.
set -u
source "$(dirname "$0")/lib.sh" "$1" "$2"
start_x

start_game
close_window
expect_clean_end

# The press latch does not hold back a close request.
start_game
point 633 318
settle > /dev/null
before=$(look)
xdotool mousedown 1
wait_change "$before" || fail "the press was not seen"
close_window
expect_clean_end
xdotool mouseup 1

# A match: settings, launch, and close while it runs.
start_game
click 406 225
point 10 10
settings=$(settle)
click 262 480
match_shown() { look=$(look) && [ "$look" != "$settings" ] && [ "$look" != "$PRESSED" ]; }
wait_for 5 match_shown || fail "the match did not start"
close_window
expect_clean_end
echo "close: all checks passed"
