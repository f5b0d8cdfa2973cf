"""The page online, measured against a desktop side (meet_side) through
brevalis-server on 127.0.0.1. Called by scripts/measure_page_online.sh.

Usage: online_figures.py SERVER_BIN MEET_SIDE UDP_RELAY SITE_DIR TICKS

1. Time from opening the page's link with a room's code to the first tick
   of play, beside the page's own time to its first menu frame (printed by
   the page), on a plain link.
2. A page against a desktop through a TCP proxy that holds back one read in
   20 for 200 ms (tests/web/holdback_proxy.py): the stalls and corrections
   on each side, and the bytes each way per second over the WebSocket
   (framing included) and over the desktop's ENet (ENet's headers included).
3. The same match between two desktops over the relay, the guest's path
   through udp_relay with 5 % loss each way.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, Failure, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))




class Lines:
    """A process whose output lines are read as they come."""

    def __init__(self, args, path):
        self.path = path
        self.proc = subprocess.Popen(args, stdout=open(path, "w"), stderr=subprocess.DEVNULL)

    def text(self):
        with open(self.path, errors="replace") as f:
            return f.read()

    def find(self, pattern, seconds, what):
        return wait_for(lambda: re.search(pattern, self.text(), re.M), seconds, what)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def side_figures(text):
    stalls = int(re.search(r"^stalls (\d+)$", text, re.M).group(1))
    rb = re.search(r"^rollbacks (\d+) ticks (\d+)$", text, re.M)
    by = re.search(r"^bytes sent (\d+) received (\d+) seconds ([\d.]+)$", text, re.M)
    return {
        "stalls": stalls,
        "rollbacks": int(rb.group(1)),
        "rolled": int(rb.group(2)),
        "sent": int(by.group(1)),
        "received": int(by.group(2)),
        "seconds": float(by.group(3)),
    }


def mean(rolled, rollbacks):
    return rolled / rollbacks if rollbacks else 0.0


def playing_now(b):
    """The page plays its match; false while it loads (its script may not
    be there yet, or be replaced under the question)."""
    try:
        return b.evaluate("typeof Module !== 'undefined' && !!Module._brevalisOnlinePhase"
                          " && Module._brevalisOnlinePhase() >= 0")
    except Failure:
        return False


def page_figures(b):
    f = [b.evaluate("Module._brevalisOnlineFigure(%d)" % k) for k in range(4)]
    return {"ticks": int(f[0]), "stalls": int(f[1]), "rollbacks": int(f[2]), "rolled": int(f[3])}


def page_against_desktop(args, work, port, ticks, label):
    """One match: the desktop side hosts, the page opens the link at `port`
    (the server's, or the proxy's in front of it). Returns the figures."""
    host = Lines([args.meet_side, "--server", "127.0.0.1:%d" % args.server_port, "--host",
                  "--ticks", str(ticks), "--wait", "60000"],
                 os.path.join(work, "host-" + label))
    try:
        code = host.find(r"^code ([0-9A-Z]{6})$", 10, "no room").group(1)
        with Browser(width=800, height=640) as b:
            opened = time.monotonic()
            b.call("Page.navigate", url="http://127.0.0.1:%d/#%s" % (port, code))
            wait_for(lambda: playing_now(b), 60, "the page never played")
            playing = (time.monotonic() - opened) * 1000
            menu = wait_for(lambda: next((l for l in b.console() if l.startswith("premier menu:")),
                                         None), 10, "no first menu frame")
            host.find(r"^(end|ended) ", ticks / 60 + 60, "the desktop side did not finish")
            host.proc.wait(timeout=30)
            page = page_figures(b)
        return {"playing_ms": playing, "menu": menu, "desktop": side_figures(host.text()),
                "page": page}
    finally:
        host.stop()


def two_desktops(args, work, ticks):
    host = Lines([args.meet_side, "--server", "127.0.0.1:%d" % args.server_port, "--host",
                  "--relay", "--ticks", str(ticks), "--wait", "60000"],
                 os.path.join(work, "enet-host"))
    relay = Lines([args.udp_relay, str(args.server_port), "--loss", "5", "--seed", "7",
                   "--for", str(ticks // 60 + 90)], os.path.join(work, "enet-relay"))
    guest = None
    try:
        code = host.find(r"^code ([0-9A-Z]{6})$", 10, "no room").group(1)
        relay_port = relay.find(r"^(\d+)$", 10, "udp_relay did not start").group(1)
        guest = Lines([args.meet_side, "--server", "127.0.0.1:" + relay_port, "--join", code,
                       "--relay", "--ticks", str(ticks), "--wait", "60000"],
                      os.path.join(work, "enet-guest"))
        for side in (host, guest):
            side.find(r"^(end|ended) ", ticks / 60 + 60, "a desktop side did not finish")
            side.proc.wait(timeout=30)
        return side_figures(host.text()), side_figures(guest.text())
    finally:
        for p in (host, relay, guest):
            if p is not None:
                p.stop()


def rates(sent, received, seconds):
    return "%.0f B/s out, %.0f B/s in" % (sent / seconds, received / seconds)


def main():
    class Args:
        pass

    args = Args()
    server_bin, args.meet_side, args.udp_relay, site, ticks = sys.argv[1:6]
    ticks = int(ticks)
    work = os.environ.get("WORK", "/tmp")
    server = Lines([server_bin, "--address", "127.0.0.1", "--port", "0", "--site", site,
                    "--games-per-address", "32"], os.path.join(work, "server"))
    proxy = None
    try:
        args.server_port = int(server.find(r"^listening on UDP port (\d+)$", 10,
                                           "the server did not start").group(1))

        print("== From the link to playing, on a plain link (5 runs)")
        for run in range(5):
            f = page_against_desktop(args, work, args.server_port, 120, "plain-%d" % run)
            print("run %d: playing %.0f ms after opening the link; %s" % (
                run + 1, f["playing_ms"], f["menu"]))

        print("== A page against a desktop, one TCP read in 20 held back 200 ms, %d ticks" % ticks)
        proxy = Lines([sys.executable, os.path.join(HERE, "holdback_proxy.py"),
                       str(args.server_port), "--one-in", "20", "--hold", "200",
                       "--for", str(ticks // 60 + 120)], os.path.join(work, "proxy"))
        proxy_port = int(proxy.find(r"^port (\d+)$", 10, "the proxy did not start").group(1))
        f = page_against_desktop(args, work, proxy_port, ticks, "held")
        proxy.proc.send_signal(15)
        proxy.proc.wait(timeout=10)
        # The match's socket: the longest to /lobby (the page's first one
        # only checks that the server is there).
        sockets = re.findall(r"^connection /lobby up (\d+) down (\d+) seconds ([\d.]+)$",
                             proxy.text(), re.M)
        lobby = max(sockets, key=lambda m: float(m[2]), default=None)
        d, p = f["desktop"], f["page"]
        print("desktop (ENet): stalls %d, corrections %d, mean %.2f ticks" % (
            d["stalls"], d["rollbacks"], mean(d["rolled"], d["rollbacks"])))
        print("page (WebSocket): stalls %d, corrections %d, mean %.2f ticks" % (
            p["stalls"], p["rollbacks"], mean(p["rolled"], p["rollbacks"])))
        print("desktop's ENet: %s" % rates(d["sent"], d["received"], d["seconds"]))
        if lobby:
            up, down, seconds = int(lobby[0]), int(lobby[1]), float(lobby[2])
            print("page's WebSocket: %s (over the socket's %.1f s, meeting included)" % (
                rates(up, down, seconds), seconds))

        print("== Two desktops over the relay, the guest's path with 5 %% loss, %d ticks" % ticks)
        h, g = two_desktops(args, work, ticks)
        for name, s in (("host", h), ("guest", g)):
            print("%s: stalls %d, corrections %d, mean %.2f ticks; ENet %s" % (
                name, s["stalls"], s["rollbacks"], mean(s["rolled"], s["rollbacks"]),
                rates(s["sent"], s["received"], s["seconds"])))
    except Failure as failure:
        print("FAIL: %s" % failure)
        return 1
    finally:
        if proxy is not None:
            proxy.stop()
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
