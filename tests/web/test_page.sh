#!/usr/bin/env bash
# The page in headless Chromium, played as a person would: the first menu
# frame, "Jouer", the match settings, a two-player match on the shared
# keyboard, the pause. The menu, the settings screen and the pause panel are
# checked against the desktop game's own frames, taken first in an Xvfb
# window. Every picture is kept in build/web/page-test/ to look at.
# Usage: test_page.sh DESKTOP_BINARY GAME_DIR
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/lib.sh" "$1" "$2"
shots="$root/build/web/page-test"
source "$root/tests/web/build_site.sh"

# The desktop's frames: the main screen with the pointer away, the settings
# screen, and the pause at the start of a two-player match on the first level.
start_x
start_game
point 10 10
settle > /dev/null
import -window "$WID" "$shots/desktop-menu.png" || fail "no desktop menu frame"
click 406 225    # Jouer
point 10 10
settle > /dev/null
import -window "$WID" "$shots/desktop-settings.png" || fail "no desktop settings frame"
click 509 352    # the first level
point 262 480
settings=$(settle)
click 262 480    # Lancer
wait_change "$settings" || fail "the desktop match did not start"
panel=$(look 240 204 320 192)
xdotool key p
wait_change "$panel" 240 204 320 192 || fail "the desktop game did not pause"
settle > /dev/null
import -window "$WID" "$shots/desktop-pause.png" || fail "no desktop pause frame"
close_window
expect_clean_end

python3 "$root/tests/web/page_test.py" "$root/build/web/site" "$shots" || fail "the page test failed"
echo PASS
