#!/usr/bin/env python3
"""X helpers for the end-to-end tests, on plain libX11 through ctypes.

  xwin.py close WID           asks the window to close, as a window manager's
                              close button does (WM_DELETE_WINDOW)
  xwin.py cover SECONDS       covers the whole screen with a magenta window
                              for SECONDS, then takes it away again
  xwin.py first-frame NAME SECONDS COMMAND...
                              runs COMMAND, waits for its window called NAME
                              to show anything but black, prints the
                              milliseconds that took, then ends COMMAND
"""
import ctypes
import ctypes.util
import signal
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler.restype = ctypes.c_void_p
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                    ctypes.c_ulong]
x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]

CLIENT_MESSAGE = 33
Z_PIXMAP = 2
ALL_PLANES = (1 << 64) - 1


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def display():
    d = x11.XOpenDisplay(None)
    if not d:
        sys.exit("cannot open the display")
    return d


def close(d, wid):
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = wid
    event.xclient.message_type = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.l[0] = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    event.xclient.l[1] = 0  # CurrentTime
    x11.XSendEvent(d, wid, 0, 0, ctypes.byref(event))
    x11.XSync(d, 0)


def cover(d, seconds):
    """Without a compositor, what the magenta window covered is lost: the
    windows below must draw it again when it goes."""
    w = x11.XCreateSimpleWindow(d, x11.XDefaultRootWindow(d), 0, 0, x11.XDisplayWidth(d, 0),
                                x11.XDisplayHeight(d, 0), 0, 0, 0xFF00FF)
    x11.XMapRaised(d, w)
    x11.XSync(d, 0)
    time.sleep(seconds)
    x11.XDestroyWindow(d, w)
    x11.XSync(d, 0)


# X errors (a window that went away) end the helper quietly instead of aborting.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def pixel(d, wid, x, y):
    image = x11.XGetImage(d, wid, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    value = x11.XGetPixel(image, 0, 0)
    x11.XFree(image)  # leaks the image's few bytes of data; the helper is short-lived
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def find_window(d, window, name):
    """The first window under `window` whose name is `name`, or 0."""
    title = ctypes.c_char_p()
    if x11.XFetchName(d, window, ctypes.byref(title)) and title.value == name.encode():
        return window
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(d, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        return 0
    found = 0
    for i in range(count.value):
        found = find_window(d, children[i], name)
        if found:
            break
    if children:
        x11.XFree(children)
    return found


def shows_anything(d, wid):
    """Any of a grid of points across the 800 x 600 window is not black."""
    return any(pixel(d, wid, x, y) not in (None, (0, 0, 0))
               for x in range(25, 800, 50) for y in range(25, 600, 50))


def first_frame(d, name, limit, command):
    start = time.monotonic()
    game = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < limit:
            # Searched again each time: the first window of that name may be
            # replaced while the game sets its video mode.
            wid = find_window(d, x11.XDefaultRootWindow(d), name)
            if wid and shows_anything(d, wid):
                print(round((time.monotonic() - start) * 1000))
                return
            time.sleep(0.002)
        sys.exit("no frame")
    finally:
        game.send_signal(signal.SIGTERM)  # arrives as a close request
        game.wait(10)


def main():
    d = display()
    x11.XSetErrorHandler(ERROR_HANDLER)
    command = sys.argv[1]
    if command == "close":
        close(d, int(sys.argv[2], 0))
    elif command == "cover":
        cover(d, float(sys.argv[2]))
    elif command == "first-frame":
        first_frame(d, sys.argv[2], float(sys.argv[3]), sys.argv[4:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
