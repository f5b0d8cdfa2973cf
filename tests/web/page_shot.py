"""The README's pictures of the page: Chromium at 1000 x 790 (the canvas
scaled to 1000 x 750, the help line under it), a few seconds into a match
against the computer with the human player walking out of their corner;
and with --code, the page served by brevalis-server as a club's machine
(named club.example for the browser, on the server's usual port when it is
free) showing the code of the room it opened and the link to send.

Usage: page_shot.py SITE_DIR OUT.png   (scripts/screenshots.sh web)
       page_shot.py --code SERVER_BINARY SITE_DIR OUT.png
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Site, wait_for  # noqa: E402


def code_screen(server_bin, site, out):
    log = tempfile.NamedTemporaryFile(mode="w+", suffix=".log")
    port = "27961"
    probe = subprocess.run([sys.executable, "-c", "import socket; s=socket.socket();"
                            " s.bind(('127.0.0.1', 27961))"], capture_output=True)
    if probe.returncode != 0:
        port = "0"
    server = subprocess.Popen([server_bin, "--address", "127.0.0.1", "--port", port, "--site",
                               site], stdout=log, stderr=subprocess.STDOUT)
    try:
        port = wait_for(lambda: re.search(r"^listening on UDP port (\d+)$",
                                          open(log.name).read(), re.M), 10,
                        "the server did not start").group(1)
        rules = ["--host-resolver-rules=MAP club.example 127.0.0.1"]
        with Browser(width=1000, height=790, extra_args=rules) as b:
            b.open("http://club.example:%s/" % port)
            wait_for(lambda: b.evaluate("!!window.brevalisRestIn"), 30, "the data never came")
            b.click(406, 225)  # Jouer
            b.click(340, 540)  # heberger
            wait_for(lambda: any("Salle ouverte" in line for line in b.console()), 15,
                     "no room opened")
            b.point(-1, 650)
            b.settle()
            b.page_png(out)
    finally:
        server.terminate()
        server.wait(timeout=10)


def main():
    if sys.argv[1] == "--code":
        return code_screen(*sys.argv[2:5])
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
