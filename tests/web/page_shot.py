"""The README's picture of the page: Chromium at 1000 x 790 (the canvas
scaled to 1000 x 750, the help line under it), a few seconds into a match
against the computer with the human player walking out of their corner.

Usage: page_shot.py SITE_DIR OUT.png   (scripts/screenshots.sh web)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site  # noqa: E402


def main():
    site, out = sys.argv[1], sys.argv[2]
    with Site(site) as server, Browser(width=1000, height=790) as b:
        b.open(server.url)
        b.click(406, 225)  # Jouer
        b.launch(players=1)
        for key, count in (("Left", 100), ("Up", 70), ("Left", 40)):
            b.key_down(key)
            b.wait_ticks(count)
            b.key_up(key)
        b.point(-1, 650)  # the pointer off the canvas, on the help line
        b.wait_ticks(30)
        b.page_png(out)


if __name__ == "__main__":
    sys.exit(main())
