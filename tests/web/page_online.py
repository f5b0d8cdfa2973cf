"""The page online in headless Chromium, against the desktop game and itself,
through brevalis-server on 127.0.0.1, which serves the page too.

Usage: page_online.py DESKTOP_BINARY GAME_DIR SERVER_BINARY SITE_DIR SHOTS_DIR MEET_SIDE
(with DISPLAY set to an X server for the desktop's windows)

1. The desktop hosts with --host; the page opens the link with the room's
   code and joins; its player walks by touch. Both play to the first quiz,
   a minute of match time, and
   show the same question; the desktop's window closes, and both keep a
   replay that ends on the same digest.
2. The page hosts from its menu ("heberger"); the desktop joins by the code
   with --join. A few seconds in, the page's player leaves with Escape; both
   replays end on the same digest.
3. A second page types the first one's code in "rejoindre"; the two pages
   play, one leaves, and their replays end on the same digest.
4. Watching: a desktop hosts, a second one joins by the code and a third
   watches it with --watch from the start; half a minute into the match the
   page opens the host's link, finds the room taken and watches, catching up
   at once; touched, it shows no touch controls. At the first quiz both watchers show the players' question; a
   player leaves with Escape, and the two players' replays and the two
   watchers' end on the same digest.
5. Hidden: a page that plays as a player's browser does (a hidden page's
   timers slowed to once a second) hosts and is hidden behind another tab for
   half a minute before its guest, a second page, opens the link: the room
   is still there and the guest joins, into a match held paused. Shown
   again, it resumes on both sides; hidden during the match, both sides
   pause, the guest's resume is paused again, and the match stays paused
   past the link's silence limit, then resumes when the page is shown. The guest leaves; both replays end on the same digest.
6. Over HTTPS: a server with a certificate the test makes, which Chromium is
   told to trust for this run only; a desktop side (meet_side) hosts, the
   page loads over https, joins over wss:// and plays until the desktop side
   has played its ticks.

Every wait has a deadline. The pictures are kept in SHOTS_DIR.
"""

import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import KEYS, Browser, Failure, wait_for  # noqa: E402
from page_test import differing  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
XWIN = os.path.join(HERE, "..", "e2e", "xwin.py")

# The quiz's question and its two answers, in the small font under the
# panel's title (draw/interlude.cpp); the countdown bar below is left out,
# since the two sides are a few ticks apart.
QUESTION = (248, 250, 304, 50)
PHASE_PLAY, PHASE_QUIZ, PHASE_PAUSE = 0, 1, 3
CODE_LINE = re.compile(r"Salle ouverte sur \S+: code ([0-9A-Z]{6})$")
ROOM_TOLD = r"^Salle ouverte sur \S+: code ([0-9A-Z]{6})$"

# Letters and digits for typing a code.
for c in "abcdefghijklmnopqrstuvwxyz":
    KEYS.setdefault(c, (c, "Key" + c.upper(), ord(c.upper()), 0))
for c in "0123456789":
    KEYS.setdefault(c, (c, "Digit" + c, ord(c), 0))
KEYS.setdefault("Return", ("Enter", "Enter", 13, 0))




class Desktop:
    """The desktop game in an X window of its own, with its own settings and
    state, its output kept in a file."""

    def __init__(self, binary, game_dir, work, name, args, x=0):
        self.binary = binary
        self.work = work
        self.state = os.path.join(work, "state-" + name)
        self.out_path = os.path.join(work, "out-" + name)
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEO_WINDOW_POS="%d,0" % x,
                   XDG_CONFIG_HOME=os.path.join(work, "config-" + name),
                   XDG_STATE_HOME=self.state)
        before = set(self.windows())
        self.proc = subprocess.Popen([binary, *args], cwd=game_dir, env=env,
                                     stdout=open(self.out_path, "w"), stderr=subprocess.STDOUT)
        self.window = wait_for(lambda: next(iter(set(self.windows()) - before), None), 30,
                               "no desktop window")

    @staticmethod
    def windows():
        found = subprocess.run(["xdotool", "search", "--name", "^Brevalis$"],
                               capture_output=True, text=True).stdout
        return found.split()

    def output(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def says(self, pattern):
        return re.search(pattern, self.output(), re.M)

    def png(self, path):
        subprocess.run(["import", "-window", self.window, path], check=True,
                       stderr=subprocess.DEVNULL)

    def close(self):
        subprocess.run([sys.executable, XWIN, "close", self.window], check=False)

    def key(self, name):
        """A real key press in this window (XTEST, to the window with the focus)."""
        subprocess.run(["xdotool", "windowfocus", self.window], check=False,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "key", name], check=True)

    def replay(self):
        return os.path.join(self.state, "brevalis", "last-match.replay")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def phase(b):
    return b.evaluate("Module._brevalisOnlinePhase()")


def watch_phase(b):
    return b.evaluate("Module._brevalisWatchPhase()")


def watched(b):
    return b.evaluate("Module._brevalisWatchTicks()")


def room_of(desktop):
    """The code of the room a desktop hosting at the server opened."""
    # A sanitizer build beside other tests may take a while to start.
    try:
        return wait_for(lambda: desktop.says(ROOM_TOLD), 45,
                        "the desktop opened no room").group(1)
    except Failure as failure:
        raise Failure("%s; its output: %s" % (failure, desktop.output()[-2000:]))


def played(b):
    return b.evaluate("Module._brevalisOnlineFigure(0)")


def codes_told(b):
    return [m.group(1) for m in (CODE_LINE.search(line) for line in b.console()) if m]


def replays_saved(b):
    return sum("Partie enregistree" in line for line in b.console())


def page_replay(b, path, saved_before):
    """The page's replay of its last match, once it has kept it, to a file."""
    wait_for(lambda: replays_saved(b) > saved_before, 15, "the page kept no replay")
    data = b.evaluate("Array.from(window.brevalisLastReplay() || [])")
    if not data:
        raise Failure("the page's replay is empty")
    with open(path, "wb") as f:
        f.write(bytes(data))
    return path


def same_ending(binary, replays):
    """Each replay plays headless to the digest it recorded, and all to the
    same scores, clock and digest."""
    endings = []
    for path in replays:
        done = subprocess.run([binary, "--replay", path, "--headless"], capture_output=True,
                              text=True, timeout=120)
        if done.returncode != 0:
            raise Failure("%s does not replay: %s" % (path, done.stdout + done.stderr))
        endings.append(done.stdout.strip())
    if len(set(endings)) != 1:
        raise Failure("the replays end apart: %s" % " / ".join(endings))
    return endings[0]


def host(b, from_menu):
    """"heberger", from the main screen through "Jouer" or from the match
    settings screen: the room's code, and the settings screen's look."""
    told = len(codes_told(b))
    if from_menu:
        b.click(406, 225)  # Jouer
    b.point(10, 10)
    settings_look = b.settle()
    b.click(340, 540)  # heberger
    wait_for(lambda: len(codes_told(b)) > told, 15, "the page opened no room")
    return codes_told(b)[-1], settings_look


def wait_match(b, what):
    wait_for(lambda: phase(b) >= PHASE_PLAY, 30, "%s: the match did not start" % what)


def back_to(b, look, where):
    b.point(10, 10)
    b.wait_look((), lambda now: now == look, 15, "the page did not come back to " + where)


# The guest's fighter's starting cell on the first level.
GUEST_CORNER = (705, 473, 64, 127)


def desktop_hosts(b, args, work, shots, url, menu_look):
    desktop = Desktop(args.desktop, args.game_dir, work, "host",
                      ["--server", args.server_at, "--host"])
    try:
        code = room_of(desktop)
        # Opened afresh, as a player opens a link they were sent.
        b.call("Page.navigate", url="about:blank")
        b.open(url + "#" + code)
        wait_match(b, "desktop host, page joining by the link")
        print("ok the page joined the desktop's room %s by its link" % code)
        arena = os.path.join(shots, "page-play.png")
        b.canvas_png(arena)
        # The friend who opened the link plays by touch: a thumb on the left
        # half of the screen walks the guest's fighter (player 1) out of its
        # corner, and the replays below hold that walk.
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.fingers = {}
        corner = b.look(*GUEST_CORNER)
        b.finger(0, b.page_point(150, 450))
        b.finger(0, b.page_point(100, 450))
        b.wait_look(GUEST_CORNER, lambda now: now != corner, 5,
                    "a thumb on the stick did not walk the page's fighter online")
        b.finger(0)
        b.call("Emulation.setTouchEmulationEnabled", enabled=False)
        print("ok the page's player walks by touch online")
        # The first quiz comes after a minute of match time.
        wait_for(lambda: phase(b) == PHASE_QUIZ, 90, "the page never reached the quiz")
        page_png = os.path.join(shots, "page-quiz.png")
        desktop_png = os.path.join(shots, "desktop-quiz.png")

        def same_question():
            b.canvas_png(page_png)
            desktop.png(desktop_png)
            return differing(page_png, desktop_png, QUESTION) == 0

        wait_for(same_question, 5, "the page and the desktop show different questions")
        if differing(page_png, arena, QUESTION) < 500:
            raise Failure("the page's quiz shows no question over the arena")
        print("ok both show the same question at the first quiz")
        saved = replays_saved(b)
        desktop.close()
        desktop.proc.wait(timeout=15)
        if not desktop.says(r"^Partie enregistree"):
            raise Failure("the desktop kept no replay: " + desktop.output())
        replay = page_replay(b, os.path.join(work, "page-1.replay"), saved)
        ending = same_ending(args.desktop, [desktop.replay(), replay])
        print("ok both replays end on %s" % ending)
        # A guest by the link comes back to the main screen.
        back_to(b, menu_look, "its main screen")
    finally:
        desktop.stop()


def page_hosts(b, args, work):
    code, settings_look = host(b, from_menu=True)
    desktop = Desktop(args.desktop, args.game_dir, work, "guest",
                      ["--server", args.server_at, "--join", code])
    try:
        wait_match(b, "page host, desktop joining by the code")
        wait_for(lambda: played(b) >= 180, 15, "the match did not run three seconds")
        saved = replays_saved(b)
        b.key_down("Escape")
        b.key_up("Escape")
        replay = page_replay(b, os.path.join(work, "page-2.replay"), saved)
        wait_for(lambda: desktop.says(r"^Partie enregistree"), 15, "the desktop kept no replay")
        ending = same_ending(args.desktop, [desktop.replay(), replay])
        print("ok the desktop joined the page's room %s; both replays end on %s" % (code, ending))
        # A host comes back to the match settings screen it hosted from.
        back_to(b, settings_look, "the match settings screen")
    finally:
        desktop.close()
        desktop.stop()


def pages_meet(b, args, work, url, shots):
    code, _ = host(b, from_menu=False)
    b.canvas_png(os.path.join(shots, "page-code.png"))
    with Browser(width=800, height=640) as other:
        other.open(url)
        wait_for(lambda: other.evaluate("!!window.brevalisRestIn"), 30,
                 "the second page's data never came")
        other.click(406, 225)  # Jouer
        other.click(520, 542)  # rejoindre
        for c in code.lower():
            other.key_down(c)
            other.key_up(c)
        other.key_down("Return")
        other.key_up("Return")
        wait_match(b, "two pages")
        wait_match(other, "two pages, the guest")
        wait_for(lambda: played(b) >= 180 and played(other) >= 180, 15,
                 "the pages' match did not run three seconds")
        saved = [replays_saved(b), replays_saved(other)]
        other.key_down("Escape")
        other.key_up("Escape")
        replays = [page_replay(b, os.path.join(work, "page-3-host.replay"), saved[0]),
                   page_replay(other, os.path.join(work, "page-3-guest.replay"), saved[1])]
        ending = same_ending(args.desktop, replays)
        print("ok two pages met by the code %s; both replays end on %s" % (code, ending))


def watch_scenario(b, args, work, shots, url):
    """Two desktops play, a third watches from the start and the page from
    the middle of the first minute; all four keep the same match."""
    at = ["--server", args.server_at]
    games = []
    try:
        host_side = Desktop(args.desktop, args.game_dir, work, "w-host", at + ["--host"])
        games.append(host_side)
        code = room_of(host_side)
        guest = Desktop(args.desktop, args.game_dir, work, "w-guest", at + ["--join", code],
                        x=820)
        games.append(guest)
        watcher = Desktop(args.desktop, args.game_dir, work, "w-watch", at + ["--watch", code],
                          x=1640)
        games.append(watcher)
        wait_for(lambda: watcher.says(r"^Regarde la salle %s$" % code), 15,
                 "the desktop watcher was not seated: " + watcher.output()[-1000:])
        print("ok a desktop watches the room %s from the start" % code)
        # Half a minute into the match, the host's link: the room has its
        # guest, so the page watches, and catches up at once.
        time.sleep(30)
        b.call("Page.navigate", url="about:blank")
        b.open(url + "#" + code)
        wait_for(lambda: any("Regarde la salle " + code in line for line in b.console()), 30,
                 "the page opened by the link of a taken room does not watch it")
        wait_for(lambda: watched(b) >= 25 * 60, 10, "the page did not catch up with the match")
        print("ok the page watches by the link, %d ticks in" % watched(b))
        # A finger on the watching page: a watcher has no controls to show.
        b.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.fingers = {}
        b.finger(0, b.page_point(400, 450))
        b.finger(0)
        time.sleep(0.2)  # a few of the page's frames
        if b.evaluate("getComputedStyle(document.getElementById('touch')).display") != "none":
            raise Failure("the watching page shows touch controls once touched")
        print("ok touched, the watching page shows no controls")
        arena = os.path.join(shots, "watch-page-play.png")
        b.canvas_png(arena)
        wait_for(lambda: watch_phase(b) == PHASE_QUIZ, 60, "the page's watch never reached the quiz")
        shot = {name: os.path.join(shots, "watch-%s-quiz.png" % name)
                for name in ("host", "watcher", "page")}

        def same_question():
            b.canvas_png(shot["page"])
            host_side.png(shot["host"])
            watcher.png(shot["watcher"])
            return (differing(shot["page"], shot["host"], QUESTION) == 0
                    and differing(shot["watcher"], shot["host"], QUESTION) == 0)

        wait_for(same_question, 5, "the watchers and the players show different questions")
        if differing(shot["page"], arena, QUESTION) < 500:
            raise Failure("the page's watch shows no question over the arena")
        print("ok both watchers show the players' question at the first quiz")
        saved = replays_saved(b)
        guest.key("Escape")
        for game in games:
            wait_for(lambda: game.says(r"^Partie enregistree"), 20,
                     "a desktop kept no replay: " + game.output()[-1000:])
        if not watcher.says(r"^Un joueur a quitte la partie$"):
            raise Failure("the desktop watcher did not say a player left: " + watcher.output())
        replay = page_replay(b, os.path.join(work, "page-watch.replay"), saved)
        ending = same_ending(args.desktop, [g.replay() for g in games] + [replay])
        print("ok the players' and the watchers' replays end on %s" % ending)
    finally:
        for game in games:
            game.close()
            game.stop()


# Beats of a 50 ms timer in the page, for telling a page the browser slows
# from one it does not.
BEATS_JS = "window.beats = 0; setInterval(function () { beats++; }, 50); 0"


def both_in(pages, wanted, seconds, what):
    wait_for(lambda: all(phase(p) == wanted for p in pages), seconds,
             "%s (phases %s)" % (what, [phase(p) for p in pages]))


def hidden_host(args, work, url):
    with Browser(width=800, height=640, throttled=True) as host_page:
        host_page.open(url)
        wait_for(lambda: host_page.evaluate("!!window.brevalisRestIn"), 30,
                 "the hidden page's data never came")
        code, _ = host(host_page, from_menu=True)
        host_page.evaluate(BEATS_JS)
        host_page.hide()
        time.sleep(30)
        beats = host_page.evaluate("beats")
        if beats > 45:
            raise Failure("the hidden page's timer was not slowed: %d beats in 30 s" % beats)
        with Browser(width=800, height=640) as guest:
            guest.open(url + "#" + code)
            wait_match(guest, "a guest of a page hidden for 30 s")
            print("ok the room %s waited 30 s behind another tab (its timer beat %d times);"
                  " the guest joined" % (code, beats))
            pages = [host_page, guest]
            both_in(pages, PHASE_PAUSE, 20, "the hidden host's match is not paused on both sides")
            host_page.show()
            both_in(pages, PHASE_PLAY, 10, "shown again, the match did not resume")
            wait_for(lambda: played(host_page) >= 120 and played(guest) >= 120, 15,
                     "the match did not run two seconds once shown")
            print("ok the match held paused while the host was hidden, and resumed when shown")
            host_page.hide()
            both_in(pages, PHASE_PAUSE, 10, "hidden during the match, it did not pause")
            # The guest's player resumes alone, as either may; the hidden page,
            # at its next pass, asks for the pause again. The guest's page
            # watches its own phase closely: the play between may be short.
            guest.evaluate("window.sawPlay = 0; setInterval(function () {"
                           " if (!sawPlay && Module._brevalisOnlinePhase() === %d)"
                           " sawPlay = performance.now(); }, 5); 0" % PHASE_PLAY)
            guest.key_down("space")
            guest.key_up("space")
            guest.wait("sawPlay", 5, "the guest could not resume")
            both_in(pages, PHASE_PAUSE, 10, "the hidden page did not pause the match again")
            print("ok the guest resumed alone; the hidden page paused it again within %.1f s"
                  % ((guest.evaluate("performance.now() - sawPlay")) / 1000))
            held = played(guest)
            until = time.monotonic() + 8  # past the link's silence limit
            while time.monotonic() < until:
                both_in(pages, PHASE_PAUSE, 0, "the match did not stay paused while hidden")
                time.sleep(0.25)
            host_page.show()
            both_in(pages, PHASE_PLAY, 10, "shown again, the match did not resume")
            wait_for(lambda: played(guest) >= held + 120, 15,
                     "the match did not run two seconds more once shown")
            print("ok hidden during the match: both sides paused 8 s, then resumed")
            saved = [replays_saved(host_page), replays_saved(guest)]
            guest.key_down("Escape")
            guest.key_up("Escape")
            replays = [page_replay(host_page, os.path.join(work, "page-hidden-host.replay"),
                                   saved[0]),
                       page_replay(guest, os.path.join(work, "page-hidden-guest.replay"),
                                   saved[1])]
            ending = same_ending(args.desktop, replays)
            print("ok both replays of the match paused by hiding end on %s" % ending)


def certificate(work):
    """A self-signed certificate for 127.0.0.1, its key, and the hash of its
    public key by which Chromium trusts it for one run."""
    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-keyout", key, "-out", cert, "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    spki = subprocess.run(
        "openssl x509 -in %s -pubkey -noout | openssl pkey -pubin -outform der"
        " | openssl dgst -sha256 -binary | base64" % cert,
        shell=True, check=True, capture_output=True, text=True).stdout.strip()
    return cert, key, spki


def over_https(args, work, site):
    cert, key, spki = certificate(work)
    log = os.path.join(work, "server-tls")
    server = subprocess.Popen([args.server, "--address", "127.0.0.1", "--port", "0", "--site",
                               site, "--cert", cert, "--key", key],
                              stdout=open(log, "w"), stderr=subprocess.STDOUT)
    host = None
    try:
        port = wait_for(lambda: re.search(r"^listening on UDP port (\d+)$", open(log).read(),
                                          re.M), 10, "the server with TLS did not start").group(1)
        side_out = os.path.join(work, "meet-side")
        host = subprocess.Popen([args.meet_side, "--server", "127.0.0.1:" + port, "--host",
                                 "--ticks", "240", "--wait", "60000"],
                                stdout=open(side_out, "w"), stderr=subprocess.STDOUT)
        code = wait_for(lambda: re.search(r"^code ([0-9A-Z]{6})$", open(side_out).read(), re.M),
                        10, "the desktop side opened no room").group(1)
        trust = ["--ignore-certificate-errors-spki-list=" + spki]
        with Browser(width=800, height=640, extra_args=trust) as b:
            b.open("https://127.0.0.1:%s/#%s" % (port, code))
            if b.evaluate("location.protocol") != "https:":
                raise Failure("the page did not load over https")
            wait_match(b, "over https")
            host.wait(timeout=60)
            ended = open(side_out).read()
            if not re.search(r"^end 240 ", ended, re.M):
                raise Failure("the match over wss:// did not run: " + ended)
            if played(b) < 200:
                raise Failure("the page played %d ticks over wss://" % played(b))
        print("ok the page loaded over https and played over wss://")
    finally:
        if host is not None and host.poll() is None:
            host.kill()
            host.wait()
        server.terminate()
        server.wait(timeout=10)


class Args:
    pass


def main():
    args = Args()
    args.desktop, args.game_dir, args.server, site, shots, args.meet_side = sys.argv[1:7]
    work = tempfile.mkdtemp(prefix="brevalis-page-online.")
    server_log = os.path.join(work, "server")
    # Two pages and a desktop on one address: more games per address than a
    # home would need.
    server = subprocess.Popen([args.server, "--address", "127.0.0.1", "--port", "0", "--site",
                               site, "--games-per-address", "32"],
                              stdout=open(server_log, "w"), stderr=subprocess.STDOUT)
    b = None
    try:
        port = wait_for(lambda: re.search(r"^listening on UDP port (\d+)$",
                                          open(server_log).read(), re.M), 10,
                        "the server did not start").group(1)
        args.server_at = "127.0.0.1:" + port
        url = "http://127.0.0.1:%s/" % port
        with Browser(width=800, height=640) as b:
            try:
                b.open(url)
                wait_for(lambda: b.evaluate("!!window.brevalisRestIn"), 30,
                         "the page's data never came")
                b.point(10, 10)
                menu_look = b.settle()
                desktop_hosts(b, args, work, shots, url, menu_look)
                page_hosts(b, args, work)
                pages_meet(b, args, work, url, shots)
                watch_scenario(b, args, work, shots, url)
                hidden_host(args, work, url)
                over_https(args, work, site)
            except Failure:
                b.canvas_png(os.path.join(shots, "page-failed.png"))
                print("--- the page's console:\n" + "\n".join(b.console()[-40:]))
                raise
    except (Failure, subprocess.TimeoutExpired) as failure:
        print("FAIL: %s" % failure)
        print("--- the server's log:\n" + open(server_log).read()[-4000:])
        return 1
    finally:
        server.terminate()
        server.wait(timeout=10)
    return 0


if __name__ == "__main__":
    sys.exit(main())
