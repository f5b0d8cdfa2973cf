#!/usr/bin/env bash
# Takes the README's screenshots from a real one-player match in an Xvfb
# window: the menu, the match, the first quiz (after one minute of play) and
# the end screen (after five). Nothing is sped up: it plays the real game
# with its real clock, so it takes about six minutes.
# Usage: scripts/screenshots.sh [build dir]   (default build/release)
# Writes docs/screenshots/{menu,match,quiz,end}.png.
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
out="$root/docs/screenshots"
source "$root/tests/e2e/lib.sh" "$build/brevalis" "$build/game"
mkdir -p "$out"

# A small palette PNG of the whole window.
shoot() {
    import -window "$WID" -filter Box -resize 50% -colors 96 +dither -strip \
        "PNG8:$out/$1.png" || fail "no screenshot $1"
    echo "$1.png: $(stat -c %s "$out/$1.png") bytes"
}

# The interludes all draw the same parchment panel; its top edge tells them
# from the arena.
panel() { look 300 207 200 4; }
panel_shown() { [ "$(panel)" = "$PANEL" ]; }
panel_gone() { [ "$(panel)" != "$PANEL" ]; }

start_x
start_game
point 10 10
settle > /dev/null
shoot menu

click 406 225    # Jouer
point 168 315    # one player, against the computer
press_briefly
point 509 352    # the first arena
press_briefly
point 10 10
settings=$(settle)
click 262 480    # Lancer
wait_change "$settings" || fail "the match did not start"
sleep 0.5

# The pause shows the panel: remember its edge, then play on.
xdotool key p
sleep 0.5
PANEL=$(panel)
xdotool key space
wait_for 5 panel_gone || fail "the match did not resume"

# Player 1 walks out of its corner towards the token and throws.
xdotool keydown Left; sleep 2.2; xdotool keyup Left
xdotool keydown Up; sleep 1.6; xdotool keyup Up
xdotool keydown Left; sleep 0.5; xdotool keyup Left
xdotool keydown w; sleep 0.1; xdotool keyup w
sleep 0.15
shoot match

# Four quizzes, a minute of play apart; player 1 answers each. Then the end.
for quiz in 1 2 3 4; do
    wait_for 75 panel_shown || fail "quiz $quiz did not come"
    sleep 1.5
    [ "$quiz" = 1 ] && shoot quiz
    xdotool key q
    wait_for 20 panel_gone || fail "quiz $quiz did not end"
done
wait_for 75 panel_shown || fail "the end screen did not come"
sleep 0.5
shoot end

close_window
wait_exit
