"""The page in headless Chromium against the desktop game's frames.

Usage: page_test.py SITE_DIR SHOTS_DIR

SHOTS_DIR holds the desktop's desktop-menu.png, desktop-settings.png and
desktop-pause.png (tests/web/test_page.sh takes them); the page's own
pictures are written beside them. Every wait has a deadline; the match's
waits count the game's ticks (Module._brevalisTicks), not seconds.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, Site  # noqa: E402

W, H = 800, 600

# The desktop draws into a 16-bit picture that its X server widens to 24
# bits; the browser's canvas widens the same colours with another rounding,
# one step apart at most.
CHANNEL_SLACK = 1

# Each fighter's starting cell on the first level, and the band of the
# arena each one walks along (as in tests/e2e/test_shared_keyboard.sh).
CORNER0 = (32, 41, 64, 127)
CORNER1 = (705, 473, 64, 127)
BAND0 = (32, 70, 736, 99)
BAND1 = (32, 473, 736, 127)
PANEL = (240, 204, 320, 192)
# The settings screen's online row and the server line under it, which the
# browser's build words otherwise.
ONLINE_ROW = (100, 520, 650, 80)
# Where the menu says "chargement..." while the rest of the data comes.
WAITING_WORD = (320, 280, 200, 40)


def rgb(path):
    """The picture's 800 x 600 RGB bytes."""
    raw = subprocess.run(
        ["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"],
        check=True,
        capture_output=True,
    ).stdout
    if len(raw) != W * H * 3:
        raise Failure("%s is not %d x %d" % (path, W, H))
    return raw


def inside(rect, x, y):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


def differing(a, b, rect=(0, 0, W, H), leave_out=None):
    """Pixels of rect where the two pictures differ by more than the slack."""
    a, b = rgb(a), rgb(b)
    rx, ry, rw, rh = rect
    count = 0
    for y in range(ry, ry + rh):
        start, end = (y * W + rx) * 3, (y * W + rx + rw) * 3
        if a[start:end] == b[start:end]:
            continue
        for i in range(start, end, 3):
            x = (i // 3) % W
            if leave_out and inside(leave_out, x, y):
                continue
            if any(abs(a[i + c] - b[i + c]) > CHANNEL_SLACK for c in range(3)):
                count += 1
    return count


def same_as_desktop(shots, name, **where):
    page = os.path.join(shots, "page-%s.png" % name)
    desktop = os.path.join(shots, "desktop-%s.png" % name)
    count = differing(page, desktop, **where)
    if count:
        raise Failure("the page's %s differs from the desktop's in %d pixels" % (name, count))
    print("ok %s: the same picture as the desktop's" % name)


# A match stands still when its picture stays the same over a third of a
# second of ticks, longer than any frame of the fighters' animations.
STILL_TICKS = 20


def wait_change(b, rect, before, what, seconds=5):
    return b.wait_look(rect, lambda now: now != before, seconds, what)


def menus(b, shots):
    b.point(10, 10)
    b.settle()
    b.canvas_png(os.path.join(shots, "page-menu.png"))
    same_as_desktop(shots, "menu")

    b.click(406, 225)  # Jouer
    b.point(10, 10)
    b.settle()
    b.canvas_png(os.path.join(shots, "page-settings.png"))
    same_as_desktop(shots, "settings", leave_out=ONLINE_ROW)


def walk(b, shots):
    """Both players walk towards each other at once, then strike, the left
    player with the left Ctrl and the right player with the right one."""
    corner0, corner1 = b.look(*CORNER0), b.look(*CORNER1)
    b.canvas_png(os.path.join(shots, "page-match-start.png"))

    def both_left_corners():
        return b.look(*CORNER0) != corner0 and b.look(*CORNER1) != corner1

    b.key_down("f", "Left")
    deadline = time.monotonic() + 5
    while not both_left_corners():
        if time.monotonic() > deadline:
            raise Failure("the two fighters did not walk at the same time")
        time.sleep(0.05)
    b.wait_ticks(60)
    b.key_up("f", "Left")
    b.settle(seconds=10, ticks=STILL_TICKS)
    if not both_left_corners():
        raise Failure("a fighter came back to its corner")
    b.canvas_png(os.path.join(shots, "page-match-walked.png"))
    print("ok both fighters walked out of their corners")
    if b.evaluate("getComputedStyle(document.getElementById('touch')).display") != "none":
        raise Failure("players on the keyboard see touch controls they never touched")

    for key, moves, stays, who in (
        ("Control_L", BAND0, BAND1, "left"),
        ("Control_R", BAND1, BAND0, "right"),
    ):
        b.settle(seconds=10, ticks=STILL_TICKS)
        standing, other = b.look(*moves), b.look(*stays)
        b.key_down(key)
        wait_change(b, moves, standing, "the %s player did not strike with %s" % (who, key))
        b.wait_ticks(10)
        if b.look(*stays) != other:
            raise Failure("%s moved the other fighter too" % key)
        b.key_up(key)
    print("ok each player strikes with the Ctrl of their own side")


def pause(b, shots, settings):
    """p shows the pause panel, as the desktop draws it; space resumes;
    Escape leads back to the settings screen."""
    before = b.look(*PANEL)
    b.key_down("p")
    b.key_up("p")
    wait_change(b, PANEL, before, "p did not pause the match")
    b.settle(seconds=10, ticks=STILL_TICKS)
    b.canvas_png(os.path.join(shots, "page-pause.png"))
    same_as_desktop(shots, "pause", rect=PANEL)

    panel = b.look(*PANEL)
    b.key_down("space")
    b.key_up("space")
    wait_change(b, PANEL, panel, "space did not resume the match")
    print("ok space resumes")

    b.key_down("Escape")
    b.key_up("Escape")
    b.wait_look((), lambda now: now == settings, 5, "Escape did not lead back to the settings screen")
    print("ok Escape leads back to the settings screen")


# A gamepad in the browser's standard mapping that the test plugs in and
# presses. Until it is plugged in, the page sees what Chromium lists: four
# empty slots.
PAD_JS = """
(() => {
  const pad = {id: 'Manette de test (STANDARD GAMEPAD)', index: 0, connected: true,
               mapping: 'standard', timestamp: 1, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
  window.testPad = {
    plugged: false,
    button(b, down) { pad.buttons[b] = {pressed: down, value: down ? 1 : 0}; pad.timestamp++; },
    axis(a, v) { pad.axes[a] = v; pad.timestamp++; },
  };
  navigator.getGamepads = () => [window.testPad.plugged ? pad : null, null, null, null];
})();
"""
CROSS_LEFT = 14  # the standard mapping's cross: 12 up, 13 down, 14 left, 15 right
STRIKE = 1


def gamepad(b, shots):
    """Alone against the computer with a gamepad plugged in: the cross walks
    the player's fighter and button 1 strikes."""
    b.evaluate("testPad.plugged = true")
    b.launch(players=1, level_chosen=True)
    b.wait_ticks(30)
    corner = b.look(*CORNER1)
    b.wait_ticks(30)
    if b.look(*CORNER1) != corner:
        raise Failure("the player's fighter moved with nothing pressed")
    b.evaluate("testPad.button(%d, true)" % CROSS_LEFT)
    wait_change(b, CORNER1, corner, "the gamepad's cross did not walk the fighter")
    b.wait_ticks(30)
    b.evaluate("testPad.button(%d, false)" % CROSS_LEFT)
    b.wait_ticks(10)
    b.canvas_png(os.path.join(shots, "page-gamepad.png"))
    print("ok the gamepad's cross walks the fighter")
    # The stick walks the fighter back the other way.
    walked = b.look(*BAND1)
    b.evaluate("testPad.axis(0, 1)")
    wait_change(b, BAND1, walked, "the gamepad's stick did not walk the fighter")
    b.evaluate("testPad.axis(0, 0)")
    print("ok the gamepad's stick walks the fighter")


SETTINGS_FILE = "/save/config/brevalis/settings"


def storage(b, url):
    """A switch turned on the options screen is still turned after the page
    is loaded again: the settings live in the browser's storage."""
    b.key_down("Escape")
    b.key_up("Escape")
    b.click(662, 480)  # the settings screen's way back to the main screen
    b.click(633, 318)  # Options
    # Counts the copies to the browser's storage that have completed.
    b.evaluate(
        "window.storedCopies = 0; const syncfs = FS.syncfs;"
        "FS.syncfs = (populate, done) => syncfs(populate, (e) => { storedCopies++; done(e); });"
    )
    b.click(450, 250)  # effects: "non"
    b.wait(
        "FS.readFile('%s', {encoding: 'utf8'}).includes('effects = 0')" % SETTINGS_FILE,
        5,
        "the game did not write the switch to its settings file",
    )
    b.wait("storedCopies > 0", 5, "the settings file was not copied to the browser's storage")
    b.point(10, 10)
    options = b.settle()
    b.open(url)
    b.click(633, 318)  # Options: shown once the page has read its storage and the rest
    b.point(10, 10)
    b.wait_look((), lambda now: now == options, 10,
                "the options screen after reloading differs: the switch was not kept")
    print("ok the settings outlive a reload of the page")


# Listens to what the game's sound sends to the speakers (its master gain):
# every 20 ms a block of 1024 samples, counted when it holds real sound, and
# the loudest sample, from now on.
SOUND_JS = """
(() => {
  const s = Module.sound, tap = s.context.createAnalyser();
  tap.fftSize = 1024;
  s.master.connect(tap);
  const block = new Float32Array(tap.fftSize);
  window.soundSeen = {blocks: 0, peak: 0};
  setInterval(() => {
    tap.getFloatTimeDomainData(block);
    let peak = 0;
    for (const v of block) peak = Math.max(peak, Math.abs(v));
    if (peak > 0.01) soundSeen.blocks++;
    soundSeen.peak = Math.max(soundSeen.peak, Math.round(peak * 32768));
  }, 20);
})()
"""


def sound_before_gesture(b):
    """The game opens its sound once the sounds have come, after the first
    frame; the browser holds it until a gesture."""
    b.wait("!!Module.sound", 10, "the game opened no sound")
    state = b.evaluate("Module.sound.context.state")
    if state == "running":
        raise Failure("the sound ran before any click or key")
    b.evaluate(SOUND_JS)


def sound_after_gesture(b):
    """After the first click the menu's music plays: blocks of real sound."""
    b.wait(
        "Module.sound.context.state === 'running' && soundSeen.blocks > 10 && soundSeen.peak > 1000",
        10,
        "no sound after the first click",
    )
    print("ok the music plays from the first click (%s)" % b.evaluate("JSON.stringify(soundSeen)"))


def fullscreen(b, shots):
    """The page's button fills the screen with the picture, kept at 4:3
    whatever the screen's shape, and the menu still answers clicks where its
    buttons are drawn."""
    box = b.evaluate(
        "(() => { const r = document.getElementById('full').getBoundingClientRect();"
        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"
    )
    for kind in ("mousePressed", "mouseReleased"):
        b.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left",
               buttons=1 if kind == "mousePressed" else 0, clickCount=1)
    b.wait("document.fullscreenElement !== null", 5, "the button did not go fullscreen")
    b.wait(
        "(() => { const r = canvas.getBoundingClientRect();"
        " return Math.abs(r.width * 3 - r.height * 4) < 4 && r.width > 0; })()",
        5,
        "the picture is not drawn at 4:3 in fullscreen",
    )
    print("ok fullscreen: the picture at %s" % b.evaluate(
        "(() => { const r = canvas.getBoundingClientRect();"
        " return [r.left, r.top, r.width, r.height].map(Math.round).join(' '); })()"))
    b.click(662, 482)  # the options screen's way back
    b.click(406, 225)  # Jouer
    b.point(10, 10)
    b.settle()
    b.canvas_png(os.path.join(shots, "page-fullscreen-settings.png"))
    # The title and heading of the settings screen; below them the choices
    # show what this page's storage remembers.
    count = differing(
        os.path.join(shots, "page-fullscreen-settings.png"),
        os.path.join(shots, "desktop-settings.png"),
        rect=(0, 0, 800, 240),
    )
    if count:
        raise Failure("clicks in fullscreen did not lead to the match settings (%d pixels)" % count)
    print("ok in fullscreen the menu answers clicks where its buttons are drawn")


def rest_held(b, shots, url):
    """With the rest of the data held back, the main screen shows and answers;
    "Jouer" waits for the rest behind "chargement...", and once the rest is
    in, the match settings show as on the desktop."""
    b.call("Fetch.enable", patterns=[{"urlPattern": "*later.txt"}])
    b.open(url)
    b.click(406, 225)  # Jouer
    b.point(10, 10)
    waiting = b.settle()
    time.sleep(0.5)
    if b.look() != waiting or b.evaluate("!!Module.sound"):
        raise Failure("the page went on without the rest of its data")
    b.canvas_png(os.path.join(shots, "page-waiting.png"))
    if not differing(os.path.join(shots, "page-waiting.png"),
                     os.path.join(shots, "desktop-menu.png"), rect=WAITING_WORD):
        raise Failure("no word on screen while the rest of the data comes")
    with b.lock:
        held = [e["params"]["requestId"] for e in b.events if e.get("method") == "Fetch.requestPaused"]
    if len(held) != 1:
        raise Failure("%d requests for later.txt held, not one" % len(held))
    b.call("Fetch.continueRequest", requestId=held[0])
    b.call("Fetch.disable")
    b.wait_look((), lambda now: now != waiting, 10, "the chosen screen did not come with the rest")
    b.settle()
    b.canvas_png(os.path.join(shots, "page-after-waiting.png"))
    count = differing(os.path.join(shots, "page-after-waiting.png"),
                      os.path.join(shots, "desktop-settings.png"), rect=(0, 0, 800, 240))
    if count:
        raise Failure("after the wait the page shows no match settings (%d pixels)" % count)
    print("ok a click before the rest of the data waits for it behind a word, then goes on")


def first_frame(b):
    """The page marks its first menu frame once, on the window and in its
    console, in milliseconds since it began to load: the figure
    scripts/measure_web.sh reads."""
    at = b.wait("window.brevalisFirstFrame", 5, "the page did not mark its first menu frame")
    deadline = time.monotonic() + 5
    while True:
        lines = [line for line in b.console() if line.startswith("premier menu")]
        if lines or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    if len(lines) != 1:
        raise Failure("the first menu frame was logged %d times, not once" % len(lines))
    words = lines[0].split()
    if len(words) != 4 or words[3] != "ms" or not words[2].isdigit() or abs(int(words[2]) - at) > 1:
        raise Failure("the first menu frame's log '%s' does not say %.0f ms" % (lines[0], at))
    print("ok first menu frame after %s ms" % words[2])


def main():
    site, shots = sys.argv[1], sys.argv[2]
    with Site(site) as server, Browser(width=W, height=H + 40, gesture_for_sound=True) as b:
        try:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=PAD_JS)
            b.open(server.url)
            first_frame(b)
            sound_before_gesture(b)
            menus(b, shots)
            sound_after_gesture(b)
            settings = b.launch(players=2)
            walk(b, shots)
            pause(b, shots, settings)
            gamepad(b, shots)
            storage(b, server.url)
            fullscreen(b, shots)
            rest_held(b, shots, server.url)
        except Failure as failure:
            b.canvas_png(os.path.join(shots, "page-failed.png"))
            print("FAIL: %s (the canvas at that moment: page-failed.png)" % failure)
            print("--- the page's console:\n" + "\n".join(b.console()))
            return 1
        b.page_png(os.path.join(shots, "page-whole.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
