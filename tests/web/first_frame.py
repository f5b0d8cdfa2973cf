"""Time from loading the page to the game's first menu frame, in headless
Chromium with a fresh profile each run (nothing cached), on the real clock;
the files fetched before that frame and what a server compressing with gzip
sends of them; and when the rest of the data is in.

Usage: first_frame.py SITE_DIR [RUNS]
"""

import gzip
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


# The files the page had whole before its first frame, by their path under
# the site.
BEFORE_JS = """
["index.html"].concat(performance.getEntriesByType('resource')
  .filter(e => e.responseEnd <= window.brevalisFirstFrame)
  .map(e => new URL(e.name).pathname.slice(1)))
"""

first_files = set()
rest_times = []


def one_run(site, floor=False):
    with Site(site) as server, Browser(width=800, height=640) as b:
        if floor:
            b.call("Page.addScriptToEvaluateOnNewDocument", source=FLOOR_FIRST_FRAME_JS)
        # Not Browser.open, whose test of the canvas's pixels would take the
        # page's own time while it starts. The page logs performance.now() at
        # the first frame: milliseconds since the navigation started.
        b.call("Page.navigate", url=server.url)
        b.wait("window.brevalisFirstFrame !== undefined", 30, "no first frame")
        if not floor:
            first_files.update(b.evaluate(BEFORE_JS))
            rest_times.append(b.wait("window.brevalisRestIn", 30, "the rest never came"))
        return b.evaluate("window.brevalisFirstFrame")


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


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
    print("  the first frame at %.2f times the floor" % (statistics.median(times) / statistics.median(floor)))
    files = sorted(f for f in first_files if os.path.isfile(os.path.join(site, f)))
    sent = sum(gzipped(os.path.join(site, f)) for f in files)
    print("sent before the first menu frame: %d bytes gzip (%s)" % (sent, ", ".join(files)))
    print("the rest (other sheets, sounds, the player's storage) in: median %.0f ms (runs: %s)"
          % (statistics.median(rest_times), " ".join("%.0f" % x for x in rest_times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
