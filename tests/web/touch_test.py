"""The page played by touch, in headless Chromium with a touch screen
emulated: a phone in landscape, a tablet for two, a phone in portrait.

Usage: touch_test.py SITE_DIR DESKTOP_BINARY SHOTS_DIR

- A phone held sideways (844 x 390): the menus answer taps where their
  buttons are drawn; a thumb on the stick walks the fighter in each of the
  eight directions while a second finger strikes; a tap on the quiz's answer
  answers it; the pause and leaving the match by touch; the replay the page
  keeps plays on the desktop's rules to the digest it recorded.
- A tablet (1024 x 768), two players: each half's stick walks its own
  fighter, both at once.
- A phone held upright (390 x 844): the picture on top, the controls below.
Each time the controls are at least 10 mm, and none lies over the score and
the clock. The page's pictures go to SHOTS_DIR as touch-WIDTHxHEIGHT.png.
"""

import math
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, Site, wait_for  # noqa: E402

MM = 96 / 25.4
# The score, the clock and the tokens along the picture's top, in its 800 x 600.
HUD = (0, 0, 800, 100)
PLAY, QUIZ, PAUSE = 0, 1, 3  # the match's phases (sim/records.h)
# The quiz panel's second answer, in the picture.
ANSWER_2 = (400, 290)

# The stick's eight directions: the thumb's move, which is also the sign
# each of the fighter's coordinates takes. The input of each tick must hold
# the direction; the fighter must walk that way along the four straight ones
# (an obstacle may hold one axis of a diagonal back, and a strike holds the
# walk for its pose).
DIRECTIONS = [
    ("up", (0, -1)),  # the corner's column is free on the first level
    ("down", (0, 1)),
    ("left", (-1, 0)),  # and so is the bottom row
    ("right", (1, 0)),
    ("up-left", (-1, -1)),
    ("down-right", (1, 1)),
    ("down-left", (-1, 1)),
    ("up-right", (1, -1)),
]
STRIKE_DURING = 5  # the second finger strikes while the stick is pushed this way

CONTROLS_JS = """
Array.from(document.querySelectorAll('#touch [data-part]'))
  .filter((e) => getComputedStyle(e).display !== 'none' && e.offsetParent !== null)
  .map((e) => { const r = e.getBoundingClientRect();
                return [e.dataset.part, r.left, r.top, r.width, r.height]; })
"""


def controls(b):
    """The controls shown: {part: (left, top, width, height)} in page pixels."""
    return {name: tuple(rect) for name, *rect in b.evaluate(CONTROLS_JS)}


def centre(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


def picture(b):
    return b.evaluate(
        "(() => { const r = canvas.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height]; })()")


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def check_controls(b, want):
    """The controls `want` show, each at least 10 mm across, none over the
    score and the clock."""
    shown = controls(b)
    missing = [name for name in want if name not in shown]
    if missing:
        raise Failure("controls missing: %s (shown: %s)" % (missing, sorted(shown)))
    left, top, width, height = picture(b)
    hud = (left + HUD[0] * width / 800, top + HUD[1] * height / 600,
           HUD[2] * width / 800, HUD[3] * height / 600)
    for name, rect in shown.items():
        if name.startswith("knob"):
            continue
        if min(rect[2], rect[3]) < 10 * MM:
            raise Failure("%s is %.0f x %.0f px, under 10 mm" % (name, rect[2], rect[3]))
        if overlaps(rect, hud):
            raise Failure("%s at %s lies over the score and the clock" % (name, rect))
    return shown


def fighter(b, player):
    return (b.evaluate("Module._brevalisFighter(%d, 0)" % player),
            b.evaluate("Module._brevalisFighter(%d, 1)" % player))


def phase(b):
    return b.evaluate("Module._brevalisPhase()")


def sign(v):
    return (v > 0) - (v < 0)


def walked(before, after):
    return sign(after[0] - before[0]), sign(after[1] - before[1])


def buttons_of(dx, dy):
    """The tick's direction buttons (sim/input.h) for a direction."""
    return ({-1: 1, 0: 0, 1: 2}[dy]) | ({-1: 4, 0: 0, 1: 8}[dx])


def to_match(b, players):
    """From the main screen to a match on the first level, by taps alone."""
    b.tap(406, 225)  # Jouer
    # The page keeps the last match's choices: these may be made already.
    b.tap(168 if players == 1 else 228, 315, changes=False)
    b.tap(509, 352, changes=False)  # the first level
    before = b.ticks()
    b.tap(262, 480)  # Lancer
    b.wait("Module._brevalisTicks() > %d" % before, 10, "the match did not start by a tap")
    b.wait_ticks(30)


def stick_at(shown, i):
    return centre(shown["stick%d" % i])


def landscape_phone(b, server, desktop, shots):
    b.touch_screen(844, 390)
    b.open(server.url)
    if controls(b):
        raise Failure("controls show before the page was touched")
    to_match(b, players=1)
    print("ok the menus answer taps where their buttons are drawn, at 844 x 390")
    left, top, width, height = picture(b)
    if abs(height - 390) > 1 or abs(left - (844 - width) / 2) > 1:
        raise Failure("the picture is %s, not the screen's height in the middle" % picture(b))
    shown = check_controls(b, ["stick0", "strike0", "throw0", "pause"])
    for name in ("stick0", "strike0", "throw0"):
        if overlaps(shown[name], (left, top, width, height)):
            raise Failure("%s lies over the picture though the sides have room" % name)
    b.page_png(os.path.join(shots, "touch-844x390.png"))

    # The thumb lands on the stick and goes round its eight directions; in
    # the middle of the round a second finger strikes.
    x0, y0 = stick_at(shown, 0)
    reach = shown["stick0"][2] / 2
    b.finger(0, (x0, y0))
    for k, (name, (dx, dy)) in enumerate(DIRECTIONS):
        norm = math.hypot(dx, dy)
        b.finger(0, (x0 + dx / norm * reach * 0.8, y0 + dy / norm * reach * 0.8))
        b.wait_ticks(4)  # the turn from the direction before
        before = fighter(b, 1)
        b.wait_ticks(16)
        after = fighter(b, 1)
        held = b.evaluate("Module._brevalisFighter(1, 4)") & 0xF
        if held != buttons_of(dx, dy):
            raise Failure("the stick pushed %s gave the tick the buttons %#x, not %#x" %
                          (name, held, buttons_of(dx, dy)))
        if 0 in (dx, dy) and walked(before, after) != (dx, dy):
            raise Failure("the stick pushed %s walked the fighter from %s to %s" %
                          (name, before, after))
        if k == STRIKE_DURING:
            strike = centre(shown["strike0"])
            b.finger(1, strike)
            wait_for(lambda: b.evaluate("Module._brevalisFighter(1, 2)") > 0, 3,
                     "the second finger did not strike while the stick walked")
            b.finger(1)
    b.finger(0)
    b.wait_ticks(10)
    still = fighter(b, 1)
    b.wait_ticks(20)
    if fighter(b, 1) != still:
        raise Failure("the fighter walks on after the thumb was lifted")
    print("ok the stick walks the fighter in each of its eight directions, a second finger strikes")

    # The quiz comes at the first minute: a tap on its second answer.
    wait_for(lambda: phase(b) == QUIZ, 75, "no quiz came", every=0.5)
    check_controls(b, ["strike0", "throw0"])
    b.wait_ticks(5)  # the question drawn
    b.finger(2, b.page_point(*ANSWER_2))
    wait_for(lambda: b.evaluate("Module._brevalisFighter(1, 3)") == 2, 5,
             "a tap on the second answer did not answer it")
    b.finger(2)
    b.page_png(os.path.join(shots, "touch-quiz-844x390.png"))
    print("ok a tap on the quiz's answer answers it")

    wait_for(lambda: phase(b) == PLAY, 20, "play did not come back after the quiz", every=0.2)
    b.finger(3, centre(controls(b)["pause"]))
    b.finger(3)
    wait_for(lambda: phase(b) == PAUSE, 5, "the pause button did not pause")
    shown = check_controls(b, ["resume", "quit"])
    b.page_png(os.path.join(shots, "touch-pause-844x390.png"))
    b.finger(3, centre(shown["resume"]))
    b.finger(3)
    wait_for(lambda: phase(b) == PLAY, 5, "Reprendre did not resume")
    b.finger(3, centre(controls(b)["pause"]))
    b.finger(3)
    wait_for(lambda: phase(b) == PAUSE, 5, "the pause button did not pause again")
    b.finger(3, centre(controls(b)["quit"]))
    b.finger(3)
    wait_for(lambda: phase(b) == -1, 5, "Quitter did not leave the match")
    wait_for(lambda: not controls(b), 5, "the controls stay once the match is left")
    print("ok pause, resume and leave by touch; the controls go with the match")

    data = wait_for(lambda: b.evaluate("Array.from(window.brevalisLastReplay() || [])"), 10,
                    "the page kept no replay of the touch match")
    path = os.path.join(shots, "touch-match.replay")
    with open(path, "wb") as f:
        f.write(bytes(data))
    done = subprocess.run([desktop, "--replay", path, "--headless"], capture_output=True,
                          text=True, timeout=120)
    if done.returncode != 0 or "Empreinte" not in done.stdout:
        raise Failure("the touch match does not replay to its digest: %s" %
                      (done.stdout + done.stderr))
    print("ok the touch match replays to the digest it recorded: %s" %
          done.stdout.strip().replace("\n", " / "))


def tablet_for_two(b, server, shots):
    b.touch_screen(1024, 768)
    b.open(server.url)
    to_match(b, players=2)
    shown = check_controls(b, ["stick0", "strike0", "throw0", "stick1", "strike1", "throw1"])
    if not (shown["stick0"][0] < 512 <= shown["stick1"][0] and shown["strike0"][0] < 512
            <= shown["strike1"][0]):
        raise Failure("the two sets do not each keep to their half: %s" % shown)
    b.page_png(os.path.join(shots, "touch-1024x768.png"))
    (x0, y0), (x1, y1) = stick_at(shown, 0), stick_at(shown, 1)
    reach = shown["stick0"][2] / 2
    starts = fighter(b, 0), fighter(b, 1)
    b.finger(0, (x0, y0))
    b.finger(1, (x1, y1))
    b.finger(0, (x0, y0 + reach * 0.8))  # the left player down
    b.finger(1, (x1 - reach * 0.8, y1))  # the right player left
    b.wait_ticks(20)
    ends = fighter(b, 0), fighter(b, 1)
    b.finger(0)
    b.finger(1)
    if walked(starts[0], ends[0]) != (0, 1) or walked(starts[1], ends[1]) != (-1, 0):
        raise Failure("two thumbs on one tablet: player 0 %s -> %s, player 1 %s -> %s" %
                      (starts[0], ends[0], starts[1], ends[1]))
    print("ok two players on one tablet walk at once, each with their half's stick")


def portrait_phone(b, server, shots):
    b.touch_screen(390, 844)
    b.open(server.url)
    to_match(b, players=1)
    left, top, width, height = picture(b)
    if abs(width - 390) > 1 or top > 1:
        raise Failure("upright, the picture is %s, not the screen's width at the top" % picture(b))
    shown = check_controls(b, ["stick0", "strike0", "throw0", "pause"])
    for name, rect in shown.items():
        if rect[1] < top + height:
            raise Failure("upright, %s at %s is not below the picture" % (name, rect))
    b.page_png(os.path.join(shots, "touch-390x844.png"))
    x0, y0 = stick_at(shown, 0)
    before = fighter(b, 1)
    b.finger(0, (x0, y0))
    b.finger(0, (x0 - shown["stick0"][2] * 0.4, y0))
    b.wait_ticks(16)
    after = fighter(b, 1)
    b.finger(0)
    if walked(before, after) != (-1, 0):
        raise Failure("upright, the stick pushed left walked the fighter %s -> %s" % (before, after))
    if b.evaluate("window.scrollX || window.scrollY || visualViewport.scale !== 1"):
        raise Failure("the page scrolled or zoomed under the fingers")
    print("ok upright: the picture on top, the controls below it, the stick walks")


def main():
    site, desktop, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    with Site(site) as server, Browser(width=1024, height=844) as b:
        try:
            landscape_phone(b, server, desktop, shots)
            tablet_for_two(b, server, shots)
            portrait_phone(b, server, shots)
        except Failure as failure:
            b.page_png(os.path.join(shots, "touch-failed.png"))
            print("FAIL: %s (the page at that moment: touch-failed.png)" % failure)
            print("--- the page's console:\n" + "\n".join(b.console()))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
