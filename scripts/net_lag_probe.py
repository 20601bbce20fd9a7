#!/usr/bin/python3
"""Click FIRE on one of two X screens and time when each screen first changes.

  net_lag_probe.py DISPLAY_A DISPLAY_B X Y TRIALS

Both screens show the same networked match; (X, Y) is FIRE on either (each
screen is turned for its own player, so it is the same screen pixel on both).
For each trial it waits until both playfields stand still, presses the button
on the screen of the player on turn (found by trying: the other player's click
counts for nothing) and polls both playfields about every millisecond. It
prints, per trial, the milliseconds from the press to the first change on the
clicked screen and on the other screen, then their medians.
"""
import ctypes
import statistics
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetSubImage.restype = ctypes.c_void_p
x11.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.c_void_p, ctypes.c_int,
                             ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
ZPIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
FIELD = (312, 184, 400, 400)  # the playfield on a 1024 x 768 screen


class XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


class Screen:
    def __init__(self, name):
        self.dpy = x11.XOpenDisplay(name.encode())
        if not self.dpy:
            sys.exit("cannot open display " + name)
        self.root = x11.XDefaultRootWindow(self.dpy)
        x, y, w, h = FIELD
        self.image = x11.XGetImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP)
        head = XImageHead.from_address(self.image)
        self.size = head.bytes_per_line * head.height

    def grab(self):
        x, y, w, h = FIELD
        x11.XGetSubImage(self.dpy, self.root, x, y, w, h, ALL_PLANES, ZPIXMAP, self.image, 0, 0)
        return ctypes.string_at(XImageHead.from_address(self.image).data, self.size)

    def move(self, px, py):
        xtst.XTestFakeMotionEvent(self.dpy, -1, px, py, 0)
        x11.XSync(self.dpy, 0)

    def button(self, down):
        xtst.XTestFakeButtonEvent(self.dpy, 1, 1 if down else 0, 0)
        x11.XSync(self.dpy, 0)


def wait_still(screens, still_s, limit_s):
    """Until no screen has changed for still_s seconds; False after limit_s."""
    end = time.monotonic() + limit_s
    last = [s.grab() for s in screens]
    since = time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.02)
        now = [s.grab() for s in screens]
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= still_s:
            return True
    return False


def press_and_watch(clicked, other, limit_s):
    """Milliseconds from the press to the first change on each screen (None: none)."""
    before = (clicked.grab(), other.grab())
    clicked.button(True)
    t0 = time.monotonic()
    seen = [None, None]
    released = False
    while time.monotonic() - t0 < limit_s and None in seen:
        for i, s in enumerate((clicked, other)):
            if seen[i] is None and s.grab() != before[i]:
                seen[i] = (time.monotonic() - t0) * 1000.0
        if not released and time.monotonic() - t0 > 0.06:
            clicked.button(False)
            released = True
        if seen[0] is None and time.monotonic() - t0 > 1.5:
            break  # not this player's turn
        time.sleep(0.0005)
    if not released:
        clicked.button(False)
    return seen


def main():
    a, b = Screen(sys.argv[1]), Screen(sys.argv[2])
    px, py, trials = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    for s in (a, b):
        s.move(px, py)
    order = [a, b]
    own, there = [], []
    for trial in range(trials):
        if not wait_still((a, b), 0.8, 30):
            sys.exit("the screens never stood still")
        for attempt in range(2):
            clicked, other = order
            seen = press_and_watch(clicked, other, 4.0)
            if seen[0] is not None:
                break
            order.reverse()
            wait_still((a, b), 0.5, 10)
        if seen[0] is None or seen[1] is None:
            print(f"trial {trial + 1}: no shot seen on both screens ({seen})", flush=True)
            continue
        own.append(seen[0])
        there.append(seen[1])
        print(f"trial {trial + 1}: {'A' if clicked is a else 'B'} fired; own screen {seen[0]:.1f} ms, "
              f"other screen {seen[1]:.1f} ms", flush=True)
        order.reverse()  # the turn passes
    if not there:
        sys.exit("no trial measured")
    frame = 1000.0 / 60.0
    med_own, med_there = statistics.median(own), statistics.median(there)
    print(f"median of {len(there)}: own screen {med_own:.1f} ms ({med_own / frame:.1f} frames), "
          f"other screen {med_there:.1f} ms ({med_there / frame:.1f} frames, "
          f"{min(there) / frame:.1f}-{max(there) / frame:.1f}), "
          f"other behind own {statistics.median(t - o for t, o in zip(there, own)) / frame:.1f} frames")


main()
