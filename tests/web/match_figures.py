"""Figures of a match in the page, for scripts/measure_web.sh.

Usage: match_figures.py SITE_DIR [window]

Opens the page in Chromium (headless, or with "window" a window of its own on
$DISPLAY), 1000 x 800 pixels (the canvas scaled to 1000 x 750), starts a
one-player match against the computer on the first level, lets it run 2 s,
then over 10 s counts the game's match ticks, the page's animation frames
and the CPU time of all the browser's processes.
"""

import os
import sys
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


def sample(b):
    return b.evaluate("[Module._brevalisTicks(), window.brevalisFrames, performance.now()]")


def main():
    site = sys.argv[1]
    headless = len(sys.argv) < 3 or sys.argv[2] != "window"
    hz = os.sysconf("SC_CLK_TCK")
    with Site(site) as server, Browser(width=1000, height=800, headless=headless) as b:
        b.call("Page.addScriptToEvaluateOnNewDocument", source=FRAME_COUNTER_JS)
        b.open(server.url)
        b.click(406, 225)  # Jouer
        b.launch(players=1)
        b.wait_ticks(120)
        t0, f0, ms0 = sample(b)
        c0 = cpu_ticks(b.proc.pid)
        time.sleep(SECONDS)
        t1, f1, ms1 = sample(b)
        c1 = cpu_ticks(b.proc.pid)
    seconds = (ms1 - ms0) / 1000
    print(
        "ticks per second: %.1f, animation frames per second: %.1f (over %.1f s)"
        % ((t1 - t0) / seconds, (f1 - f0) / seconds, seconds)
    )
    print("CPU, all the browser's processes: %.1f %% of one core" % (100 * (c1 - c0) / hz / seconds))


if __name__ == "__main__":
    sys.exit(main())
