#!/usr/bin/env python3
# Knows the game's screens from their own pixels, for scripts/tour: each screen by a few things
# only it shows (the board's tab and green title plate, the upgrade screen's plate edges and row
# highlight, the ending page's dark sky over its hills, ...). Pictures are looked at as the player
# sees them, in the game's 960 x 540 screen: the window's picture is scaled back from whatever
# size the window has (full screen too), less the black bars that keep the game's aspect.
#   tour-look.py WINDOW SCREEN[,SCREEN...] [SECONDS [FILE]]
#       looks at the window until one of the SCREENs is seen (at once, or within SECONDS); prints
#       its name and exits 0, or exits 1. With FILE, the very picture it was seen in is saved
#       there (PNG), so a picture is never of another screen than the one named.
#       WINDOW "name:PREFIX": the first window whose name starts with PREFIX, waited for (60 s).
#   tour-look.py --file PICTURE      prints the screens seen in a saved picture
#   tour-look.py --file PICTURE X Y  prints the colour at X Y of the 960 x 540 screen
# A screen is known by its name in SCREENS below.
import ctypes, ctypes.util, os, subprocess, sys, time

W, H = 960, 540


class Frame:
    """One picture of the window, read in the game's own 960 x 540 coordinates."""

    def __init__(self, ppm=None, size=None, rgb=None):
        if ppm is not None:
            parts = ppm.split(b"\n", 3)
            if len(parts) < 4 or parts[0] != b"P6":
                raise ValueError("not a picture")
            self.w, self.h = map(int, parts[1].split())
            rgb = parts[3]
        else:
            self.w, self.h = size
        if self.w <= 0 or self.h <= 0 or len(rgb) < self.w * self.h * 3:
            raise ValueError("not a picture")
        self.d = rgb
        # The game's screen keeps its aspect inside the window, centred, with black bars.
        if self.w * H > self.h * W:
            sw, sh = self.h * W // H, self.h
        else:
            sw, sh = self.w, self.w * H // W
        self.x0, self.y0 = (self.w - sw) // 2, (self.h - sh) // 2
        self.sx, self.sy = sw / W, sh / H

    def at(self, x, y):
        """The colour at the game's screen point (x, y) as (r, g, b)."""
        wx = min(self.w - 1, max(0, int(self.x0 + (x + 0.5) * self.sx)))
        wy = min(self.h - 1, max(0, int(self.y0 + (y + 0.5) * self.sy)))
        i = (wy * self.w + wx) * 3
        return tuple(self.d[i:i + 3])

    def span(self, x0, x1, y):
        """Every window pixel on the game's row Y from X0 to X1: a line a screen pixel or two
        thick, stepped over by points a screen pixel apart when the window is scaled up, is
        still met."""
        wy = min(self.h - 1, max(0, int(self.y0 + (y + 0.5) * self.sy)))
        a = max(0, int(self.x0 + x0 * self.sx))
        b = min(self.w, int(self.x0 + x1 * self.sx) + 1)
        for wx in range(a, b):
            i = (wy * self.w + wx) * 3
            yield tuple(self.d[i:i + 3])

    @property
    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.w, self.h) + bytes(self.d[:self.w * self.h * 3])


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class XGrabber:
    """Reads the window straight from the X server: a busy machine shows a short screen (the
    logo, a page of the ending) for less time than starting ImageMagick takes."""

    def __init__(self):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XFree.argtypes = [ctypes.c_void_p]
        self.x = x
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("no X display")
        # An X error (the window gone, or not yet mapped) is a picture not taken, not the end.
        self.handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x.XSetErrorHandler(self.handler)

    def find(self, prefix):
        """The first window under the root whose name starts with PREFIX, or None."""
        root, parent, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.x.XDefaultRootWindow(self.dpy), ctypes.byref(root),
                                 ctypes.byref(parent), ctypes.byref(children), ctypes.byref(n)):
            return None
        found = None
        for i in range(n.value):
            name = ctypes.c_char_p()
            if self.x.XFetchName(self.dpy, children[i], ctypes.byref(name)) and name.value is not None:
                if name.value.decode("utf-8", "replace").startswith(prefix) and found is None:
                    found = children[i]
                self.x.XFree(name)
        if children:
            self.x.XFree(children)
        return found

    def grab(self, win):
        root, u = ctypes.c_ulong(), [ctypes.c_uint() for _ in range(6)]
        xi, yi = ctypes.c_int(), ctypes.c_int()
        if not self.x.XGetGeometry(self.dpy, win, ctypes.byref(root), ctypes.byref(xi), ctypes.byref(yi),
                                   ctypes.byref(u[0]), ctypes.byref(u[1]), ctypes.byref(u[2]), ctypes.byref(u[3])):
            raise ValueError("no window")
        w, h = u[0].value, u[1].value
        img = self.x.XGetImage(self.dpy, win, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            raise ValueError("no picture")
        try:
            im = img.contents
            if im.bits_per_pixel != 32:
                raise ValueError("not 32 bits a pixel")
            raw = ctypes.string_at(im.data, im.bytes_per_line * h)
            line = im.bytes_per_line
        finally:
            img.contents.destroy_image(ctypes.cast(img, ctypes.c_void_p))
        rgb = bytearray(w * h * 3)
        for y in range(h):
            row = raw[y * line:y * line + w * 4]
            o = y * w * 3
            # Blue, green, red and a spare byte in each pixel (little-endian, 24-bit depth).
            rgb[o:o + w * 3:3] = row[2::4]
            rgb[o + 1:o + w * 3:3] = row[1::4]
            rgb[o + 2:o + w * 3:3] = row[0::4]
        return Frame(size=(w, h), rgb=rgb)


_grabber = None


def grab(win):
    global _grabber
    if _grabber is None:
        try:
            _grabber = XGrabber()
        except OSError:
            _grabber = False
    if _grabber:
        return _grabber.grab(int(win))
    return Frame(subprocess.run(["import", "-window", win, "-depth", "8", "ppm:-"], capture_output=True).stdout)


def read(path):
    return Frame(subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True).stdout)


def hexrgb(s):
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


def near(p, c, t=24):
    c = hexrgb(c) if isinstance(c, str) else c
    return all(abs(a - b) <= t for a, b in zip(p, c))


def luma(p):
    return (p[0] * 3 + p[1] * 6 + p[2]) / 10


def most(f, points, colour, t=24, share=0.75):
    """True when at least SHARE of the points have COLOUR (text or a sprite may cover a few)."""
    hits = sum(1 for x, y in points if near(f.at(x, y), colour, t))
    return hits >= share * len(points)


def run_of(f, y, x0, x1, test, length):
    """True when a run of LENGTH screen pixels on row Y between X0 and X1 passes TEST."""
    n = 0
    for x in range(x0, x1):
        n = n + 1 if test(f.at(x, y)) else 0
        if n >= length:
            return True
    return False


# The image generator's colours (tools/ImageGen) and the movies' (tools/MovieGen).
RED, ORANGE, YELLOW, GREEN, TEAL, PURPLE, PINK = "d9483b", "f08a24", "f2c94c", "5daa4f", "3ba3a3", "8a55c7", "e87fb0"
BLUE = "3d6fd9"
NIGHT, HILL, HILL_FAR, GOLD, PAPER = (18, 22, 48), (52, 96, 72), (88, 132, 110), (236, 188, 72), (244, 236, 214)


def black(p):
    return max(p) <= 12


def dark(p):
    return luma(p) < 90


# --- the screens


def logo(f):
    # The night-blue field, the quill's paper at the middle (faded in at least half way) and no
    # hills.
    return (near(f.at(40, 40), NIGHT, 16) and near(f.at(920, 500), NIGHT, 16)
            and min(f.at(471, 282)) > 100 and not hills(f, 0, 0, W, H))


def hills(f, x, y, w, h):
    # The near hill's or the far hill's green along the bottom of a picture of (x, y, w, h).
    pts = [(x + w * i / 10, y + h * 0.95) for i in range(1, 10)]
    return sum(1 for p in pts if near(f.at(*p), HILL, 20) or near(f.at(*p), HILL_FAR, 20)) >= 7


def opening(f):
    # Hills over the whole screen under a light sky (dawn turning blue), bright from the top.
    return hills(f, 0, 0, W, H) and all(f.at(x, 40)[2] > 160 for x in (100, 480, 860))


def ending_page(f, x, y, w, h):
    # A page of the ending: hills at its bottom under a sky that darkens to night at its top
    # (dusk, night or the next dawn), never the opening's light one.
    if not hills(f, x, y, w, h):
        return False
    tops = [f.at(x + w * i / 6, y + h * 0.08) for i in range(1, 6)]
    return all(p[2] < 150 and not black(p) for p in tops)


def ending(f):
    # Drawn at its own size in the middle of a black screen, or over the whole of it.
    framed = all(black(f.at(x, y)) for x, y in ((60, 60), (900, 60), (60, 480), (900, 480), (120, 270), (840, 270)))
    if framed:
        return ending_page(f, 240, 135, 480, 270)
    return ending_page(f, 0, 0, W, H)


def title(f):
    # The menu's purple plate over the drifting bands of night blue, with no hills.
    return most(f, [(415, 250), (545, 250), (415, 290), (545, 290)], PURPLE, 28) and not hills(f, 0, 0, W, H)


def hud(f):
    # The flower of the life gauge at the top left, on every screen of play (its size and place
    # differ a little with the window's).
    return count(f, 0, 0, 80, 80, lambda p: near(p, PINK, 36)) >= 8


def count(f, x0, y0, x1, y1, test, step=2):
    return sum(1 for y in range(y0, y1, step) for x in range(x0, x1, step) if test(f.at(x, y)))


def menu_closed(f):
    # No plate over the middle of the view: neither the board's, the upgrade screen's nor the
    # report's dark panel edges.
    return not (board(f) or upgrade(f) or report(f) or question(f))


def home(f):
    # The home's still view: the house's red roof and the cream wall under it.
    return hud(f) and most(f, [(380, 390), (408, 380), (440, 390), (408, 398)], RED, 28) and menu_closed(f)


def board(f):
    # The quest select: the tab's gold plate at the top left, the quest's title plate (green, or
    # blue for a master's quest) with its dark frame, and the dark panel's frame from x = 103 to 857.
    plate = [(480, 126), (640, 126), (480, 154), (640, 154)]
    return ((most(f, plate, GREEN, 30) or most(f, plate, BLUE, 30))
            and dark(f.at(480, 110)) and dark(f.at(112, 300)) and dark(f.at(848, 300)))


def board_cave(f):
    # The board on another tab than the first (the meadow's): a gold tab further right.
    return board(f) and not tab_gold(f, 180) and run_of(f, 80, 240, 600, lambda p: tab_gold_at(p), 40)


def board_meadow(f):
    return board(f) and tab_gold(f, 180)


def tab_gold(f, x):
    # The chosen tab's gold (8c6e30 under the panel's tint) a little left of its text.
    return tab_gold_at(f.at(x - 40, 80))


def tab_gold_at(p):
    return p[0] > 110 and p[1] > 80 and p[2] < 80 and p[0] - p[2] > 60


def upgrade(f):
    # The upgrade screen: its plate's frame from x = 150 to 810 (the board's is wider), the home
    # still showing beside it, and the yellow frame of the highlighted row.
    return (dark(f.at(160, 300)) and dark(f.at(800, 300)) and not dark(f.at(125, 300))
            and not board(f) and row_highlight(f))


def row_highlight(f):
    return any(run_of(f, y, 150, 810, lambda p: near(p, YELLOW, 40), 60) for y in range(60, 330, 2))


def question(f):
    # The yes/no plate's teal, however far its fade has come over whatever is behind it.
    def teal(p):
        r, g, b = p
        return g - r >= 50 and b - r >= 50 and g - b >= -20
    return sum(1 for x, y in ((330, 220), (330, 280), (630, 220), (630, 280), (480, 270)) if teal(f.at(x, y))) >= 3


def report(f):
    # The quest report: the orange line of its frame's left edge (two screen pixels thick about
    # x = 243, so looked for in every window pixel across it) beside the dark panel.
    return (any(near(p, ORANGE, 24) for dy in (-4, 0, 4) for p in f.span(236, 252, 270 + dy))
            and near(f.at(480, 300), "33405b", 24))


def report_coming(f):
    # The report anywhere on its way in (it drops from above and takes B from the start): both
    # orange side edges of its frame on one row, with its dark panel between them.
    def edge(y, x):
        return any(near(p, ORANGE, 24) for p in f.span(x - 7, x + 9, y))
    return any(edge(y, 243) and edge(y, 717) and near(f.at(480, y), "283048", 30) for y in range(4, H, 8))


def meadow(f):
    # Play in the meadow: the gauge, the slime counter's orange frame, the light sky and no house.
    return (hud(f) and count(f, 0, 70, 160, 130, lambda p: near(p, ORANGE, 30)) >= 8
            and f.at(480, 300)[2] > 200 and not home(f) and menu_closed(f))


def cave(f):
    # Play in the cave: the gauge over its dark purple-grey rock from edge to edge (a quest
    # select's panel sliding away is as dark, but the home's sky shows beside it).
    def rock(p):
        return p[2] > p[1] and luma(p) < 110
    return (hud(f) and all(rock(f.at(x, y)) for x, y in [(480, 200), (40, 150), (40, 300), (920, 150), (920, 300)])
            and menu_closed(f))


def talk(f):
    # The companion's talk window: its dark panel across the bottom of the home's view, where
    # the sky and the bank are lighter.
    def shaded(p):
        # The panel's dark blue over the sky, or darker still over the bank (whose own earth
        # is about as dark as the panel over the sky, but red).
        return luma(p) < 75 or (luma(p) < 115 and p[2] >= p[0])
    # Most of the points, not all: a white wing or a sign behind the see-through panel shows light.
    points = [(x, y) for x in (250, 365, 480, 590, 700) for y in (400, 425)]
    return (hud(f) and sum(shaded(f.at(x, y)) for x, y in points) >= 8 and not board(f)
            and not upgrade(f) and not question(f))


SCREENS = {
    "logo": logo,
    "opening": opening,
    "title": title,
    "home": home,
    "board": lambda f: board_meadow(f) and not question(f),
    "board-question": lambda f: board(f) and question(f),
    "board-cave": lambda f: board_cave(f) and not question(f),
    "meadow": meadow,
    "report": report,
    "upgrade": lambda f: upgrade(f) and not question(f),
    "upgrade-question": lambda f: upgrade(f) and question(f) or (question(f) and upgrade_under(f)),
    "home-question": lambda f: question(f) and not board(f) and not upgrade_under(f) and hud(f),
    "talk": talk,
    # Home after the meadow was cleared: the banner's red flag stands on the bank's top right.
    "meadow-cleared": lambda f: hud(f) and count(f, 840, 100, 960, 340, lambda p: near(p, RED, 24)) >= 6,
    "cave": cave,
    "ending": ending,
}


def upgrade_under(f):
    # The upgrade screen's plate frame beside a question over it.
    return dark(f.at(160, 420)) and dark(f.at(800, 420)) and not dark(f.at(125, 420)) and not board(f)


def seen(f, names):
    return [n for n in names if SCREENS[n](f)]


def main():
    if sys.argv[1] == "--file":
        f = read(sys.argv[2])
        if len(sys.argv) > 4:
            print("%02x%02x%02x" % f.at(int(sys.argv[3]), int(sys.argv[4])))
        else:
            print(" ".join(seen(f, SCREENS)) or "-")
        return 0
    win, names = sys.argv[1], sys.argv[2].split(",")
    if win.startswith("name:"):
        # The window is looked for here, as soon as it is made: a short first screen (the logo)
        # is half over by the time an outside search has found it on a busy machine.
        prefix, win, end = win[5:], None, time.time() + 60
        grabber = XGrabber()
        while win is None and time.time() < end:
            win = grabber.find(prefix)
            time.sleep(0.01)
        if win is None:
            return 1
    for n in names:
        if n not in SCREENS:
            print(f"tour-look: no screen called {n}", file=sys.stderr)
            return 2
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 0
    save = sys.argv[4] if len(sys.argv) > 4 else None
    end = time.time() + seconds
    while True:
        try:
            f = grab(win)
            hit = seen(f, names)
        except (ValueError, IndexError):
            hit = []
        if hit:
            if save:
                subprocess.run(["convert", "ppm:-", save], input=f.ppm, check=True)
            print(hit[0])
            return 0
        if time.time() >= end:
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
