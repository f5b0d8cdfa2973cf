"""Figures of a match in the page, for scripts/measure_web.sh.

Usage: match_figures.py SITE_DIR [window] [keys|touch]
       match_figures.py --floor [window]

Opens the page in Chromium (headless, or with "window" a window of its own on
$DISPLAY), 1000 x 800 pixels (the canvas scaled to 1000 x 750), starts a
one-player match against the computer on the first level, lets it run 2 s,
then over 10 s counts the game's match ticks, the page's animation frames
and the CPU time of all the browser's processes.

With "keys" the player plays the measured seconds on the keyboard: the
arrows walk the fighter left and right in turn, half a second each, and the
right Ctrl strikes at every turn. With "touch" the page is a touch screen of
the same size and the player does the same with a thumb on the stick and a
finger on the strike button. Without either, nobody touches anything.

With --floor, the same browser and window show instead a bare page that
presents a whole 800 x 600 canvas frame (putImageData, as the browser's SDL
presents the game's picture) on every animation frame, scaled the same way:
the least a page can spend showing 60 frames a second here.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402

# Counts the page's animation frames beside the game's own callback.
FRAME_COUNTER_JS = """
window.brevalisFrames = 0;
(function count() { window.brevalisFrames++; requestAnimationFrame(count); })();
"""

SECONDS = 10


def process_tree(root):
    """root and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_ticks(root):
    """User and system clock ticks of root and its descendants so far."""
    total = 0
    for pid in process_tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total


FLOOR_HTML = """<!doctype html>
<body style="margin: 0; background: #000">
<canvas id="c" width="800" height="600"
        style="width: 1000px; image-rendering: pixelated"></canvas>
<script>
  var context = document.getElementById('c').getContext('2d');
  var picture = context.createImageData(800, 600);
  picture.data.fill(255);
  var Module = {_brevalisTicks: function () { return window.brevalisFrames; }};
  window.brevalisLit = function () { return true; };
  (function present() {
    picture.data[(window.brevalisFrames * 4) % picture.data.length] ^= 255;  // a new frame
    context.putImageData(picture, 0, 0);
    requestAnimationFrame(present);
  })();
</script>
"""


def floor(headless, hz):
    with tempfile.TemporaryDirectory() as site:
        with open(os.path.join(site, "index.html"), "w") as page:
            page.write(FLOOR_HTML)
        with Site(site) as server, Browser(width=1000, height=800, headless=headless) as b:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_COUNTER_JS)
            b.open(server.url)
            time.sleep(2)
            return measure(b, hz)


def measure(b, hz, play=None):
    t0, f0, ms0 = sample(b)
    c0 = cpu_ticks(b.proc.pid)
    end = time.monotonic() + SECONDS
    turn = 0
    while time.monotonic() < end:
        if play:
            play(turn)
            turn += 1
        time.sleep(min(0.5, max(0, end - time.monotonic())))
    t1, f1, ms1 = sample(b)
    c1 = cpu_ticks(b.proc.pid)
    seconds = (ms1 - ms0) / 1000
    return (t1 - t0) / seconds, (f1 - f0) / seconds, seconds, 100 * (c1 - c0) / hz / seconds


def sample(b):
    return b.evaluate("[Module._brevalisTicks(), window.brevalisFrames, performance.now()]")


def on_keys(b):
    """Each turn: the other arrow, and a strike."""
    def play(turn):
        b.key_up("Left" if turn % 2 else "Right")
        b.key_down("Right" if turn % 2 else "Left")
        b.key_down("Control_R")
        b.key_up("Control_R")
    return play


TOUCH_PARTS_JS = """
Object.fromEntries(Array.from(document.querySelectorAll('#touch [data-part]')).map((e) => {
  const r = e.getBoundingClientRect(); return [e.dataset.part, [r.left + r.width / 2, r.top + r.height / 2, r.width]]; }))
"""


def on_touch(b):
    """Each turn: the thumb to the stick's other side, and a tap on strike."""
    parts = b.evaluate(TOUCH_PARTS_JS)
    x, y, width = parts["stick0"]
    strike = parts["strike0"][:2]
    b.finger(0, (x, y))

    def play(turn):
        b.finger(0, (x + (0.4 if turn % 2 else -0.4) * width, y))
        b.finger(1, strike)
        b.finger(1)
    return play


def main():
    args = [a for a in sys.argv[1:] if a not in ("keys", "touch")]
    played = "keys" if "keys" in sys.argv else "touch" if "touch" in sys.argv else None
    headless = args[-1] != "window"
    hz = os.sysconf("SC_CLK_TCK")
    if sys.argv[1] == "--floor":
        _, frames, seconds, cpu = floor(headless, hz)
        print("floor, a bare page presenting 800x600 canvas frames: %.1f frames/s, "
              "%.1f %% of one core" % (frames, cpu))
        return 0
    with Site(args[0]) as server, Browser(width=1000, height=800, headless=headless) as b:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_COUNTER_JS)
        if played == "touch":
            b.touch_screen(1000, 800)
        b.open(server.url)
        if played == "touch":
            b.tap(406, 225)  # Jouer
            b.tap(168, 315)  # one player
            b.tap(509, 352)  # the first level
            b.tap(262, 480)  # Lancer
        else:
            b.click(406, 225)  # Jouer
            b.launch(players=1)
        b.wait_ticks(120)
        play = on_touch(b) if played == "touch" else on_keys(b) if played == "keys" else None
        ticks, frames, seconds, cpu = measure(b, hz, play)
    print(
        "ticks per second: %.1f, animation frames per second: %.1f (over %.1f s)"
        % (ticks, frames, seconds)
    )
    print("CPU, all the browser's processes: %.1f %% of one core" % cpu)
    return 0


if __name__ == "__main__":
    sys.exit(main())
