"""Time from loading the page to the game's first menu frame, in headless
Chromium with a fresh profile each run (nothing cached), on the real clock.

Usage: first_frame.py SITE_DIR [RUNS]
"""

import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, Site  # noqa: E402
from match_figures import FLOOR_HTML  # noqa: E402

# The floor: the bare page that presents a canvas frame each animation frame,
# timed to its first frame the same way.
FLOOR_FIRST_FRAME_JS = """
(function first() {
  requestAnimationFrame(function () { window.brevalisFirstFrame = performance.now(); });
})();
"""


def one_run(site, floor=False):
    with Site(site) as server, Browser(width=800, height=640) as b:
        if floor:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=FLOOR_FIRST_FRAME_JS)
        b.open(server.url)
        # The page logs performance.now() at the first frame: milliseconds
        # since the navigation started.
        b.wait("window.brevalisFirstFrame !== undefined", 30, "no first frame")
        return b.evaluate("window.brevalisFirstFrame")


def timed(site, runs, floor=False):
    times = []
    for _ in range(runs):
        try:
            times.append(one_run(site, floor))
        except Failure as failure:
            print("a run failed: %s" % failure)
    return times


def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times = timed(site, runs)
    with tempfile.TemporaryDirectory() as bare:
        with open(os.path.join(bare, "index.html"), "w") as page:
            page.write(FLOOR_HTML)
        floor = timed(bare, runs, floor=True)
    if not times or not floor:
        return 1
    for label, t in (("page load to first menu frame", times), ("floor, a bare canvas page", floor)):
        print("%s: median %.0f ms (runs: %s)" % (label, statistics.median(t), " ".join("%.0f" % x for x in t)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
