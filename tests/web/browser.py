"""The page in headless Chromium, driven over the DevTools protocol.

Chromium reads commands on fd 3 and writes replies and events on fd 4
(--remote-debugging-pipe), each a JSON object ended by a NUL byte, so
nothing here needs more than Python's standard library. The site is served
by a local HTTP server on 127.0.0.1 on a free port; both stop with the
`with` block.

Every wait polls a condition until a deadline: nothing sleeps a fixed time
hoping the page has caught up.
"""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

# The keys the game reads, as a browser reports them: DOM key, code, keyCode
# and location (1 left, 2 right). Emscripten's SDL 1.2 maps the keyCode, and
# the location tells the right-hand Ctrl and Shift from the left-hand ones.
KEYS = {
    "e": ("e", "KeyE", 69, 0),
    "s": ("s", "KeyS", 83, 0),
    "d": ("d", "KeyD", 68, 0),
    "f": ("f", "KeyF", 70, 0),
    "p": ("p", "KeyP", 80, 0),
    "space": (" ", "Space", 32, 0),
    "Escape": ("Escape", "Escape", 27, 0),
    "Up": ("ArrowUp", "ArrowUp", 38, 0),
    "Down": ("ArrowDown", "ArrowDown", 40, 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, 0),
    "Right": ("ArrowRight", "ArrowRight", 39, 0),
    "Control_L": ("Control", "ControlLeft", 17, 1),
    "Control_R": ("Control", "ControlRight", 17, 2),
    "Shift_L": ("Shift", "ShiftLeft", 16, 1),
    "Shift_R": ("Shift", "ShiftRight", 16, 2),
}

# A fingerprint of a rectangle of the canvas, in the page: FNV-1a over its
# RGBA bytes.
LOOK_JS = """
window.brevalisLook = function (x, y, w, h) {
  var c = document.getElementById('canvas');
  var d = c.getContext('2d').getImageData(x, y, w, h).data;
  var a = 0x811c9dc5;
  for (var i = 0; i < d.length; i++) { a = Math.imul(a ^ d[i], 16777619) >>> 0; }
  return a.toString(16);
};
window.brevalisLit = function () {
  var c = document.getElementById('canvas');
  var d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  for (var i = 0; i < d.length; i += 4) { if (d[i] || d[i + 1] || d[i + 2]) return true; }
  return false;
};
"""


class Failure(Exception):
    pass


def wait_for(test, seconds, what, every=0.05):
    """Polls test() until it gives something true, which it returns."""
    deadline = time.monotonic() + seconds
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("%s (waited %g s)" % (what, seconds))
        time.sleep(every)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """A directory served on 127.0.0.1, on a port the system picks."""

    def __init__(self, directory):
        handler = functools.partial(QuietHandler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless Chromium with one page, at width x height CSS pixels."""

    def __init__(self, width=800, height=640, log=None, headless=True, gesture_for_sound=False,
                 extra_args=(), throttled=False):
        self.width = width
        # As a player's browser: a hidden page's timers slowed to once a
        # second (see hide()). Off, a page left alone keeps its pace.
        self.throttled = throttled
        # As browsers do for a page opened by a person: sound waits for the
        # first click or key. Off, it starts at once (for measuring).
        self.gesture_for_sound = gesture_for_sound
        self.height = height
        self.log = log
        self.headless = headless
        self.next_id = 0
        self.replies = {}
        self.events = []
        self.lock = threading.Condition()
        self.profile = tempfile.mkdtemp(prefix="brevalis-chromium.")
        self.proc = None
        self.extra_args = list(extra_args)

    def __enter__(self):
        commands_in, commands_out = os.pipe()
        replies_in, replies_out = os.pipe()

        def pipes_at_3_and_4():
            # The ends the browser keeps must be fds 3 and 4; copies first,
            # so one dup2 cannot close the other's source.
            a = os.dup(commands_in)
            b = os.dup(replies_out)
            os.dup2(a, 3)
            os.dup2(b, 4)

        # Headless, or a window of its own filling the top left of an X
        # screen (for measuring the browser as a player runs it).
        shown = ["--headless=new"] if self.headless else ["--kiosk", "--window-position=0,0"]
        args = [
            "chromium",
            *shown,
            "--no-sandbox",
            "--disable-gpu",
            "--use-angle=swiftshader",
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (self.width, self.height),
            "--no-first-run",
            "--no-default-browser-check",
            "--mute-audio",
            "--disable-features=Translate",
            *([] if self.throttled else [
                # A page left alone keeps its animation frames and timers.
                "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
            ]),
            *([] if self.gesture_for_sound else ["--autoplay-policy=no-user-gesture-required"]),
            *self.extra_args,
            "about:blank",
        ]
        self.proc = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=self.log or subprocess.DEVNULL,
            stderr=self.log or subprocess.DEVNULL,
            close_fds=False,
            preexec_fn=pipes_at_3_and_4,
            start_new_session=True,
        )
        os.close(commands_in)
        os.close(replies_out)
        self.commands = os.fdopen(commands_out, "wb", buffering=0)
        self.reader = threading.Thread(target=self.read_replies, args=(replies_in,), daemon=True)
        self.reader.start()
        self.attach()
        return self

    def __exit__(self, *exc):
        try:
            self.commands.close()
        except OSError:
            pass
        if self.proc is not None:
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def read_replies(self, fd):
        pending = b""
        with os.fdopen(fd, "rb", buffering=0) as replies:
            while True:
                chunk = replies.read(1 << 16)
                if not chunk:
                    break
                pending += chunk
                *messages, pending = pending.split(b"\0")
                with self.lock:
                    for raw in messages:
                        message = json.loads(raw)
                        if "id" in message:
                            self.replies[message["id"]] = message
                        else:
                            self.events.append(message)
                    self.lock.notify_all()
        with self.lock:
            self.closed = True
            self.lock.notify_all()

    def call(self, method, session=True, timeout=20, **params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session and getattr(self, "session", None):
            message["sessionId"] = self.session
        self.commands.write(json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self.lock:
            while ident not in self.replies:
                left = deadline - time.monotonic()
                if left <= 0 or getattr(self, "closed", False):
                    raise Failure("no reply to %s" % method)
                self.lock.wait(left)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise Failure("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def attach(self):
        """Takes the one page the browser opened and turns on what is used."""
        deadline = time.monotonic() + 20
        while True:
            targets = self.call("Target.getTargets", session=False)["targetInfos"]
            pages = [t for t in targets if t["type"] == "page"]
            if pages:
                break
            if time.monotonic() > deadline:
                raise Failure("the browser opened no page")
            time.sleep(0.1)
        self.session = self.call(
            "Target.attachToTarget", session=False, targetId=pages[0]["targetId"], flatten=True
        )["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call(
            "Emulation.setDeviceMetricsOverride",
            width=self.width,
            height=self.height,
            deviceScaleFactor=1,
            mobile=False,
        )
        # Keeps the page counted as shown and focused, so the browser runs its
        # animation frames, and key events reach the document.
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)
        self.call("Page.addScriptToEvaluateOnNewDocument", source=LOOK_JS)

    def hide(self):
        """Hides the page as a player does who opens another tab: the page
        stays loaded but hidden, with no animation frames."""
        # The emulated focus would keep the page counted as shown.
        self.call("Emulation.setFocusEmulationEnabled", enabled=False)
        self.other_tab = self.call("Target.createTarget", session=False,
                                   url="about:blank")["targetId"]
        self.wait("document.visibilityState === 'hidden'", 10, "the page was not hidden")

    def show(self):
        """Closes the tab hide() opened: the page is shown again."""
        self.call("Target.closeTarget", session=False, targetId=self.other_tab)
        self.wait("document.visibilityState === 'visible'", 10, "the page was not shown again")
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    def console(self):
        """The page's console lines so far."""
        with self.lock:
            return [
                " ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"])
                for e in self.events
                if e.get("method") == "Runtime.consoleAPICalled"
            ]

    def evaluate(self, expression):
        result = self.call(
            "Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True
        )
        if "exceptionDetails" in result:
            raise Failure("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def wait(self, expression, seconds, what):
        """Polls a JavaScript condition until it holds; returns its value."""
        deadline = time.monotonic() + seconds
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("%s (waited %g s)" % (what, seconds))
            time.sleep(0.05)

    def open(self, url, seconds=30):
        """Loads the page and waits for the game's first menu frame."""
        self.call("Page.navigate", url=url)
        self.wait("document.readyState === 'complete'", seconds, "the page did not load")
        self.wait("window.brevalisLit && brevalisLit()", seconds, "the canvas stayed black")

    # The canvas: fingerprints, pixels, pictures.

    def look(self, x=0, y=0, w=800, h=600):
        return self.evaluate("brevalisLook(%d, %d, %d, %d)" % (x, y, w, h))

    def settle(self, *rect, seconds=5, ticks=0):
        """Waits until two looks a moment apart agree: 0.1 s, or in a match
        `ticks` of its ticks. Returns the look."""
        deadline = time.monotonic() + seconds
        before = self.look(*rect)
        while True:
            if ticks:
                self.wait_ticks(ticks)
            else:
                time.sleep(0.1)
            now = self.look(*rect)
            if now == before:
                return now
            if time.monotonic() > deadline:
                raise Failure("the canvas never settled")
            before = now

    def wait_look(self, rect, test, seconds, what):
        deadline = time.monotonic() + seconds
        while True:
            now = self.look(*rect)
            if test(now):
                return now
            if time.monotonic() > deadline:
                raise Failure("%s (waited %g s)" % (what, seconds))
            time.sleep(0.05)

    def canvas_png(self, path):
        """The 800 x 600 canvas as the game drew it, to a PNG file."""
        url = self.evaluate("document.getElementById('canvas').toDataURL('image/png')")
        with open(path, "wb") as out:
            out.write(base64.b64decode(url.split(",", 1)[1]))

    def page_png(self, path):
        """The whole page as a reader sees it, to a PNG file."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    # The game's own count of match ticks (web/probe.cpp).

    def ticks(self):
        return self.evaluate("Module._brevalisTicks()")

    def wait_ticks(self, count, seconds=10):
        """Lets the match run `count` more ticks."""
        until = self.ticks() + count
        self.wait(
            "Module._brevalisTicks() >= %d" % until, seconds, "the match did not run %d ticks" % count
        )

    # Input, in the picture's own 800 x 600 coordinates.

    def page_point(self, x, y):
        rect = self.evaluate(
            "(function () { var r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height]; })()"
        )
        left, top, width, height = rect
        return left + (x + 0.5) * width / 800, top + (y + 0.5) * height / 600

    def mouse(self, kind, x, y):
        px, py = self.page_point(x, y)
        extra = {"button": "left", "buttons": 1 if kind == "mousePressed" else 0, "clickCount": 1}
        if kind == "mouseMoved":
            extra = {"button": "none", "buttons": 0}
        self.call("Input.dispatchMouseEvent", type=kind, x=px, y=py, **extra)

    def point(self, x, y):
        self.mouse("mouseMoved", x, y)

    def press(self, x, y):
        self.point(x, y)
        self.mouse("mousePressed", x, y)

    def release(self, x, y):
        self.mouse("mouseReleased", x, y)

    def key(self, kind, name):
        key, code, key_code, location = KEYS[name]
        params = {
            "type": kind,
            "key": key,
            "code": code,
            "windowsVirtualKeyCode": key_code,
            "nativeVirtualKeyCode": key_code,
            "location": location,
        }
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def key_down(self, *names):
        for name in names:
            self.key("keyDown", name)

    def key_up(self, *names):
        for name in names:
            self.key("keyUp", name)

    # Fingers, as a phone's or a tablet's screen reports them.

    def touch_screen(self, width, height):
        """From now on a touch screen of width x height CSS pixels, as a phone
        or a tablet shows a page: the page's viewport rules and several
        fingers at once (reload the page for the viewport to apply)."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.fingers = {}

    def finger(self, ident, at=None):
        """Puts finger `ident` down or moves it to `at` (page pixels), or
        lifts it with at=None; the other fingers stay where they are."""
        # Chromium takes the fingers down (or moving) for a start or a move,
        # and the lifted one alone for an end.
        if at is None:
            x, y = self.fingers.pop(ident)
            points = [{"x": x, "y": y, "id": ident}]
            kind = "touchEnd"
        else:
            kind = "touchMove" if ident in self.fingers else "touchStart"
            self.fingers[ident] = at
            points = [{"x": x, "y": y, "id": i} for i, (x, y) in sorted(self.fingers.items())]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y, changes=True):
        """A finger on the picture's (x, y), held until the canvas reacts;
        with changes=False (a choice that may be made already) for a quarter
        of a second, several of the menu's passes."""
        before = self.settle()
        self.finger(9, self.page_point(x, y))
        if changes:
            self.wait_look((), lambda now: now != before, 5, "no reaction to a tap at %d,%d" % (x, y))
        else:
            time.sleep(0.25)
        self.finger(9)

    def click(self, x, y):
        """Holds the button until the canvas reacts: the menu reads the mouse
        once a pass, so a press and release within one pass would go unseen."""
        self.point(x, y)
        before = self.settle()
        self.press(x, y)
        self.wait_look((), lambda now: now != before, 5, "no reaction to a press at %d,%d" % (x, y))
        self.release(x, y)

    def launch(self, players, level_chosen=False):
        """From the match settings screen: a match of 1 player (against the
        computer) or 2 on the first level, started. Returns the settings
        screen's look with the pointer over Lancer."""
        if players == 1:
            self.click(168, 315)
        if not level_chosen:
            self.click(509, 352)  # the first level: a second click would change nothing
        self.point(262, 480)
        settings = self.settle()
        before = self.ticks()
        self.click(262, 480)  # Lancer: the match starts once the button is up
        self.wait("Module._brevalisTicks() > %d" % before, 10, "the match did not start")
        return settings
