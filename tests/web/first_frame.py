"""Time from loading the page to the game's first menu frame, in headless
Chromium with a fresh profile each run (nothing cached), on the real clock.

Usage: first_frame.py SITE_DIR [RUNS]
"""

import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, Site  # noqa: E402


def one_run(site):
    with Site(site) as server, Browser(width=800, height=640) as b:
        b.open(server.url)
        # The page logs performance.now() at the first frame: milliseconds
        # since the navigation started.
        b.wait("window.brevalisFirstFrame !== undefined", 30, "no first frame")
        return b.evaluate("window.brevalisFirstFrame")


def main():
    site = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    times = []
    for _ in range(runs):
        try:
            times.append(one_run(site))
        except Failure as failure:
            print("a run failed: %s" % failure)
    if not times:
        return 1
    print(
        "page load to first menu frame: median %.0f ms (runs: %s)"
        % (statistics.median(times), " ".join("%.0f" % t for t in times))
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
