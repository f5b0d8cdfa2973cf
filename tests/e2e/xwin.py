#!/usr/bin/env python3
"""X helpers for the end-to-end tests, on plain libX11 through ctypes.

  xwin.py close WID           asks the window to close, as a window manager's
                              close button does (WM_DELETE_WINDOW)
  xwin.py pixel WID X Y       prints the window's pixel at (X, Y) as "r g b"
  xwin.py wait-change WID X Y SECONDS
                              waits until that pixel differs from its colour
                              at the start; prints the milliseconds it took
"""
import ctypes
import ctypes.util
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
x11.XDestroyImage = None  # a macro in Xlib; the image is freed through its own hook below
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XSetErrorHandler.restype = ctypes.c_void_p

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


# X errors (a window that went away) end the helper quietly instead of aborting.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)


def pixel(d, wid, x, y):
    image = x11.XGetImage(d, wid, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    value = x11.XGetPixel(image, 0, 0)
    x11.XFree(image)  # leaks the 4-byte data block; the helper is short-lived
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def main():
    d = display()
    x11.XSetErrorHandler(ERROR_HANDLER)
    command, wid = sys.argv[1], int(sys.argv[2], 0)
    if command == "close":
        close(d, wid)
    elif command == "pixel":
        p = pixel(d, wid, int(sys.argv[3]), int(sys.argv[4]))
        print(*p)
    elif command == "wait-change":
        x, y, limit = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
        start = time.monotonic()
        first = pixel(d, wid, x, y)
        while time.monotonic() - start < limit:
            if pixel(d, wid, x, y) != first:
                print(round((time.monotonic() - start) * 1000))
                return
            time.sleep(0.001)
        sys.exit("no change")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
