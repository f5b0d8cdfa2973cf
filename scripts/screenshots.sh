#!/usr/bin/env bash
# Takes the README's screenshots from a real one-player match in an Xvfb
# window: the menu, the match, the first quiz (after one minute of play) and
# the end screen (after five). Nothing is sped up: it plays the real game
# with its real clock, so it takes about six minutes.
#
# With "fill", only the fullscreen ones, in twenty seconds, on a 1920 x 1080
# screen: the match paused in its window, then the same frame fullscreen as
# the game fills the screen (1440 x 1080, a factor of 1.8), and the same
# frame scaled the other way the game could have kept pixels sharp, for
# comparison: doubled, then smoothed down to 1440 x 1080 (ImageMagick's
# -sample, then -resize with its triangle filter).
#
# With "web", only the page in headless Chromium a few seconds into a match
# (tests/web/page_shot.py), after building it: web.png; and the page served
# by brevalis-server showing a room's code and its link: web-code.png; and
# the page by touch (tests/web/touch_test.py): touch-844x390.png,
# touch-390x844.png, touch-1024x768.png and touch-quiz-844x390.png.
#
# Usage: scripts/screenshots.sh [fill|web] [build dir]   (default build/release)
# Writes docs/screenshots/{menu,match,quiz,end}.png, or with "fill"
# fullscreen.png (the whole screen at half size), fill-spread.png and
# fill-smooth.png (the same detail both ways, pixel for pixel).
set -u
if [ "${1:-}" = web ]; then
    root="$(cd "$(dirname "$0")/.." && pwd)"
    "$root/scripts/setup.sh" web > /dev/null || exit 1
    shot=$(mktemp --suffix=.png)
    python3 "$root/tests/web/page_shot.py" "$root/build/web/site" "$shot" || exit 1
    convert "$shot" -colors 96 +dither -strip "PNG8:$root/docs/screenshots/web.png" || exit 1
    rm -f "$shot"
    echo "web.png: $(stat -c %s "$root/docs/screenshots/web.png") bytes"
    # The code screen of a page served by the lobby server.
    [ -f "$root/build/release/CMakeCache.txt" ] || "$root/scripts/setup.sh" release > /dev/null
    cmake --build "$root/build/release" --target brevalis-server -j 2 > /dev/null || exit 1
    python3 "$root/tests/web/page_shot.py" --code "$root/build/release/brevalis-server" \
        "$root/build/web/site" "$shot" || exit 1
    convert "$shot" -colors 96 +dither -strip "PNG8:$root/docs/screenshots/web-code.png" || exit 1
    rm -f "$shot"
    echo "web-code.png: $(stat -c %s "$root/docs/screenshots/web-code.png") bytes"
    # The page by touch, a phone both ways up and a tablet, as the touch test
    # leaves them (it replays its match with the desktop binary).
    cmake --build "$root/build/release" --target brevalis -j 2 > /dev/null || exit 1
    shots=$(mktemp -d)
    python3 "$root/tests/web/touch_test.py" "$root/build/web/site" "$root/build/release/brevalis" \
        "$shots" > /dev/null || exit 1
    for f in touch-844x390 touch-390x844 touch-1024x768 touch-quiz-844x390; do
        convert "$shots/$f.png" -colors 96 +dither -strip "PNG8:$root/docs/screenshots/$f.png" || exit 1
        echo "$f.png: $(stat -c %s "$root/docs/screenshots/$f.png") bytes"
    done
    rm -rf "$shots"
    exit
fi
fill=0
[ "${1:-}" = fill ] && { fill=1; shift; }
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
out="$root/docs/screenshots"
source "$root/tests/e2e/lib.sh" "$build/brevalis" "$build/game"
mkdir -p "$out"

# A small palette PNG of the whole window at half size.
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

if [ "$fill" = 1 ]; then
    # The detail: 480 x 300 of the scaled picture: the end of the pause panel's
    # text in the small font, its frame and the bushes beside it.
    DETAIL=480x300+780+380

    XVFB_SCREEN=1920x1080x24 start_x
    start_game SDL_VIDEO_WINDOW_POS=0,0
    start_match_alone

    # Player 1 walks out towards the token; then the match stops on one frame.
    xdotool keydown Left; sleep 1.5; xdotool keyup Left
    xdotool keydown Up; sleep 1.2; xdotool keyup Up
    xdotool key p
    sleep 0.5
    paused=$(look)
    import -window "$WID" "$WORK/window.png" || fail "no window screenshot"

    xdotool key F11
    find_window_sized 1920 1080
    wait_for 5 placed_is "$paused" 1440 1080 240 0 || fail "fullscreen does not show the paused frame"
    import -window "$WID" "$WORK/screen.png" || fail "no fullscreen screenshot"

    shoot fullscreen
    # The game's nearest neighbour, spread evenly, pixel for pixel.
    convert "$WORK/screen.png" -crop 1440x1080+240+0 +repage -crop "$DETAIL" +repage -strip \
        "$out/fill-spread.png" || fail "no fill-spread.png"
    # Doubled, then smoothed down.
    convert "$WORK/window.png" -sample 200% -filter Triangle -resize '1440x1080!' \
        -crop "$DETAIL" +repage -strip "$out/fill-smooth.png" || fail "no fill-smooth.png"
    for f in fill-spread fill-smooth; do
        echo "$f.png: $(stat -c %s "$out/$f.png") bytes"
    done
    close_window
    wait_exit
    exit
fi

start_x
start_game
point 10 10
settle > /dev/null
shoot menu

start_match_alone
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
