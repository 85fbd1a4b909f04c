#!/usr/bin/env python3
"""The viewer as a user meets it: the real program under Xvfb, driven with real key presses and
clicks through xdotool, checked after each step by its window title and by what the window
shows (the picture's colour, where it is and which way up).

usage: viewer_e2e.py ORBEL SAMPLES_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ORBEL, SAMPLES = sys.argv[1], sys.argv[2]
FAILURES = []
RUNTIME = tempfile.mkdtemp(prefix="orbel-e2e-runtime-")
os.chmod(RUNTIME, 0o700)
# The viewer remembers its window and settings: every run here starts from a configuration
# of its own (a test that checks the remembering shares one between two runs).
CONFIG = tempfile.mkdtemp(prefix="orbel-e2e-config-")

# Each picture: the left half in its own colour, the right half purple, so that a turned
# picture shows which way it was turned.
PURPLE = (128, 0, 128)
RED, GREEN, BLUE, YELLOW = (230, 20, 20), (20, 200, 20), (20, 20, 230), (240, 230, 20)
ORANGE, CYAN = (250, 140, 0), (0, 220, 230)
VIEW_BACK = (241, 243, 246)


def write_bmp(path, width, height, left, right):
    row = bytearray()
    for x in range(width):
        r, g, b = left if x < width // 2 else right
        row += bytes((b, g, r))
    row += b"\0" * ((4 - len(row) % 4) % 4)
    data = bytes(row) * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def dated(path, day):
    stamp = time.mktime((2024, 3, day, 12, 0, 0, 0, 0, -1))
    os.utime(path, (stamp, stamp))


class Screen:
    """A captured window: pixels as (r, g, b) through the XWD dump of xwd."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        header_size, width, height = fields[0], fields[4], fields[5]
        byte_order, bpp, bpl = fields[7], fields[11], fields[12]
        masks = fields[14:17]
        ncolors = fields[19]
        offset = header_size + 12 * ncolors
        self.width, self.height = width, height
        self.pixels = data[offset:offset + bpl * height]
        self.bpl, self.step = bpl, bpp // 8
        self.endian = "<" if byte_order == 0 else ">"
        self.shifts = [((m & -m).bit_length() - 1) for m in masks]
        assert bpp == 32, "expected a 32-bit visual"

    def at(self, x, y):
        (v,) = struct.unpack_from(self.endian + "I", self.pixels, y * self.bpl + x * self.step)
        return tuple((v >> s) & 0xFF for s in self.shifts)

    def box(self, colour, tolerance=40, stride=2):
        """The bounding box (left, top, right, bottom) of the pixels near colour, or None."""
        xs, ys = [], []
        for y in range(0, self.height, stride):
            for x in range(0, self.width, stride):
                p = self.at(x, y)
                if all(abs(p[i] - colour[i]) <= tolerance for i in range(3)):
                    xs.append(x)
                    ys.append(y)
        if len(xs) < 20:
            return None
        return (min(xs), min(ys), max(xs), max(ys))


class Viewer:
    def __init__(self, display, args, config=None, data_home=None):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display,
                        XDG_CONFIG_HOME=config or tempfile.mkdtemp(dir=CONFIG))
        if data_home:
            self.env["XDG_DATA_HOME"] = data_home
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.setdefault("XDG_RUNTIME_DIR", RUNTIME)
        self.proc = subprocess.Popen([ORBEL] + args, env=self.env)
        self.window = None
        deadline = time.time() + 60
        while time.time() < deadline and self.window is None:
            out = self.xdo("search", "--onlyvisible", "--name", "^Orbel", check=False)
            if out.strip():
                self.window = out.split()[0]
            elif self.proc.poll() is not None:
                raise RuntimeError("orbel ended early with status %s" % self.proc.returncode)
            else:
                time.sleep(0.1)
        if self.window is None:
            raise RuntimeError("no Orbel window appeared")
        self.xdo("windowfocus", "--sync", self.window, check=False)
        self.settle()

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(args), r.stderr))
        return r.stdout

    def title(self):
        return self.xdo("getwindowname", self.window).strip()

    def screen(self):
        data = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                              capture_output=True, check=True).stdout
        return Screen(data)

    def settle(self, quiet=0.4, limit=30):
        """Waits until two captures quiet seconds apart are the same."""
        deadline = time.time() + limit
        last = None
        while time.time() < deadline:
            time.sleep(quiet)
            now = self.screen().pixels
            if now == last:
                return
            last = now

    def key(self, keys):
        self.xdo("key", "--clearmodifiers", keys)
        self.settle()

    def click(self, x, y):
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        self.xdo("click", "1")
        self.settle()

    def wait_dialog(self, caption, present=True, limit=30):
        """Waits until a window with this caption is shown (or gone)."""
        deadline = time.time() + limit
        while time.time() < deadline:
            found = self.xdo("search", "--onlyvisible", "--name", "^%s$" % caption, check=False).strip()
            if bool(found) == present:
                return True
            time.sleep(0.1)
        return False

    def geometry(self):
        """(x, y, width, height) of the window as the X server has it."""
        out = self.xdo("getwindowgeometry", self.window)
        x, y = out.split("Position:")[1].split()[0].split(",")
        w, h = out.split("Geometry:")[1].split()[0].split("x")
        return int(x), int(y), int(w), int(h)

    def wheel(self, x, y, button, keys=()):
        """One notch of the wheel over (x, y) of the window: button 4 away from the user, 5
        towards; with keys held."""
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        for k in keys:
            self.xdo("keydown", k)
        self.xdo("click", str(button))
        for k in reversed(keys):
            self.xdo("keyup", k)
        self.settle()

    def drag(self, x, y, dx, dy):
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        self.xdo("mousedown", "1")
        for i in range(1, 5):
            self.xdo("mousemove", "--window", self.window, str(x + dx * i // 4), str(y + dy * i // 4))
        self.xdo("mouseup", "1")
        self.settle()

    def type(self, text):
        self.xdo("type", "--delay", "20", text)

    def wait_exit(self, limit=30):
        try:
            return self.proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def halves(screen, colour):
    """Boxes of the picture's coloured and purple halves."""
    return screen.box(colour), screen.box(PURPLE)


def eventually(condition, limit=20):
    """Polls condition until it holds or limit seconds passed; its last answer."""
    deadline = time.time() + limit
    while True:
        result = condition()
        if result or time.time() > deadline:
            return result
        time.sleep(0.2)


def arranged(c, p, turned):
    if turned:
        return c[3] < p[1] + 4 and abs(c[0] - p[0]) < 6
    return c[2] < p[0] + 4 and abs(c[1] - p[1]) < 6


def shows(viewer, title, colour, turned=False):
    """The title, the colour left of the purple half (above it when turned right). Waits for
    them first: a loaded machine may take its time."""
    def looks_right():
        if viewer.title() != title:
            return None
        c, p = halves(viewer.screen(), colour)
        return (c, p) if c is not None and p is not None and arranged(c, p, turned) else None

    eventually(looks_right)
    viewer.settle()
    check(viewer.title() == title, "title is %r (got %r)" % (title, viewer.title()))
    c, p = halves(viewer.screen(), colour)
    check(c is not None and p is not None, "%s and purple are on screen" % (title,))
    if c is None or p is None:
        return None
    check(arranged(c, p, turned),
          "%s: colour %s purple" % (title, "above (turned right)" if turned else "left of"))
    return (min(c[0], p[0]), min(c[1], p[1]), max(c[2], p[2]), max(c[3], p[3]))


def bmp_middle(path):
    """The (r, g, b) at the middle of a 24-bit BMP file."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    bpp, = struct.unpack_from("<H", data, 28)
    if bpp != 24:
        return None
    stride = (width * 3 + 3) // 4 * 4
    row = abs(height) // 2
    b, g, r = data[offset + row * stride + (width // 2) * 3:][:3]
    return (r, g, b)


def near(a, b, tolerance=30):
    return a is not None and all(abs(a[i] - b[i]) <= tolerance for i in range(3))


def save_before_shown(display, work):
    """Save right after paging, before the new picture is on screen, and after stopping its
    preparation: the file written under a picture's name holds that picture's pixels."""
    folder = os.path.join(work, "large")
    os.mkdir(folder)
    for day, (name, colour) in enumerate((("a.bmp", RED), ("b.bmp", BLUE), ("c.bmp", GREEN)), 1):
        path = os.path.join(folder, name)
        write_bmp(path, 4000, 3000, colour, colour)
        dated(path, day)
    for keys, written in (("End ctrl+s", "c_v001.bmp"), ("End BackSpace ctrl+s", "c_v002.bmp")):
        v = Viewer(display, [os.path.join(folder, "a.bmp")])
        v.xdo("key", "--clearmodifiers", *keys.split())
        check(v.wait_dialog("Save Image"), "%s shows the save dialog" % keys)
        v.xdo("key", "Up")  # the type list has the focus: from JPEG to BMP
        v.xdo("key", "Return")
        check(v.wait_dialog("Save Image", present=False, limit=60), "%s: Enter saves" % keys)
        path = os.path.join(folder, written)
        eventually(lambda: os.path.exists(path), limit=60)
        check(os.path.exists(path), "%s: %s was written" % (keys, written))
        if os.path.exists(path):
            colour = bmp_middle(path)
            check(near(colour, GREEN), "%s: %s holds c's green pixels (got %s)" % (keys, written, colour))
        v.xdo("key", "Escape")
        check(v.wait_exit() == 0, "%s: Esc ends the program" % keys)


FRAME_LIGHT = (208, 216, 224)  # the crop frame's inner line


def jpeg_size(path):
    """(width, height) from a JPEG's first frame header, or None."""
    with open(path, "rb") as f:
        data = f.read()
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker, length = data[i + 1], struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width = struct.unpack(">HH", data[i + 5:i + 9])
            return width, height
        i += 2 + length
    return None


def frame_box(screen, area):
    """The bounding box of the crop frame's light line inside area (left, top, right, bottom)."""
    xs, ys = [], []
    for y in range(area[1], area[3] + 1):
        for x in range(area[0], area[2] + 1):
            p = screen.at(x, y)
            if all(abs(p[i] - FRAME_LIGHT[i]) <= 6 for i in range(3)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 20:
        return None
    return (min(xs), min(ys), max(xs), max(ys))


def crop_frame_outlives_overtaken_shows(display, work):
    """Zoom mode, crop on, then the picture is asked for twice before the first request is on
    screen (two quick quarter turns): the frame stays, and saving writes the framed part."""
    folder = os.path.join(work, "crop")
    os.mkdir(folder)
    # Large enough that a turn takes longer than the gap between two key presses.
    write_bmp(os.path.join(folder, "red.bmp"), 3000, 1800, RED, PURPLE)
    v = Viewer(display, [folder])
    shows(v, "Orbel - red.bmp", RED)
    v.key("F2")
    # Zoom 1.0: the picture fills the view, along whose left and top edges the edit bars lie;
    # the tool bar's first button (Crop) is beside the view's top-left corner.
    red = eventually(lambda: v.screen().box(RED))
    check(red is not None, "zoom mode shows the picture")
    if red is None:
        v.proc.kill()
        v.wait_exit()
        return
    view = (red[0], red[1], v.screen().width - 1, v.screen().height - 1)
    v.click(red[0] - 14, red[1] + 14)
    frame = eventually(lambda: frame_box(v.screen(), view))
    check(frame is not None, "Crop shows the crop frame")
    v.xdo("key", "--clearmodifiers", "--delay", "0", "ctrl+t", "ctrl+t")
    v.settle()
    after = frame_box(v.screen(), view)
    check(after is not None and frame is not None and
          abs((after[2] - after[0]) - (frame[2] - frame[0])) <= 2 and
          abs((after[3] - after[1]) - (frame[3] - frame[1])) <= 2,
          "two quick turns keep the crop frame (before %s, after %s)" % (frame, after))
    # A frame that lost its size leaves nothing to save ("The picture is empty").
    v.xdo("key", "--clearmodifiers", "ctrl+s")
    check(v.wait_dialog("Save Image"), "Ctrl+S shows the save dialog")
    v.xdo("key", "Return")
    check(v.wait_dialog("Save Image", present=False, limit=60), "Enter saves and closes the save dialog")
    written = os.path.join(folder, "red_v001.jpg")
    eventually(lambda: os.path.exists(written))
    size = jpeg_size(written) if os.path.exists(written) else None
    check(size is not None and size[0] > 0 and size[1] > 0,
          "the framed part was written (%s: %s)" % (written, size))
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc after cropping")


def width_of(box):
    return None if box is None else box[2] - box[0] + 1


def height_of(box):
    return None if box is None else box[3] - box[1] + 1


def habits(display, work):
    """The wheel, the arrows, Space, "+", "-", "1", "0", a drag, Delete to the trash."""
    folder = os.path.join(work, "habits")
    os.mkdir(folder)
    for day, (name, colour) in enumerate((("red.bmp", RED), ("green.bmp", GREEN), ("blue.bmp", BLUE)), 1):
        path = os.path.join(folder, name)
        write_bmp(path, 400, 240, colour, PURPLE)  # fitted larger than it is
        dated(path, day)
    trash_home = tempfile.mkdtemp(dir=CONFIG)
    v = Viewer(display, [folder], data_home=trash_home)
    fitted = shows(v, "Orbel - red.bmp", RED)
    middle = ((fitted[0] + fitted[2]) // 2, (fitted[1] + fitted[3]) // 2) if fitted else (500, 400)
    v.wheel(middle[0], middle[1], 5)
    shows(v, "Orbel - green.bmp", GREEN)
    v.wheel(middle[0], middle[1], 4)
    shows(v, "Orbel - red.bmp", RED)
    for keys, title, colour in (("Right", "green", GREEN), ("Left", "red", RED), ("space", "green", GREEN),
                                ("shift+space", "red", RED)):
        v.key(keys)
        shows(v, "Orbel - %s.bmp" % title, colour)

    # "1": one picture pixel per screen pixel; "0" fits again; "+" and Ctrl+wheel zoom in
    # from the fitted scale, "-" out.
    v.key("1")
    check(eventually(lambda: abs((width_of(v.screen().box(RED)) or 0) - 200) <= 2),
          "1 shows the red half 200 pixels wide (got %s)" % width_of(v.screen().box(RED)))
    v.key("0")
    back = shows(v, "Orbel - red.bmp", RED)
    check(back == fitted, "0 shows the picture as fitted at the start (%s, %s)" % (back, fitted))
    # Zoomed in, the picture is taller than fitted (or as tall as the view, which is taller).
    v.key("plus")
    bigger = height_of(v.screen().box(RED))
    check(bigger is not None and fitted is not None and bigger > height_of(fitted),
          "+ zooms in from the fitted scale (%s rows, fitted %s)" % (bigger, height_of(fitted)))
    v.key("minus")
    v.key("minus")
    smaller = height_of(v.screen().box(RED))
    check(smaller is not None and bigger is not None and smaller < bigger, "- zooms out (%s < %s)" % (smaller, bigger))
    v.key("0")
    shows(v, "Orbel - red.bmp", RED)
    v.wheel(middle[0], middle[1], 4, keys=("ctrl",))
    zoomed = height_of(v.screen().box(RED))
    check(zoomed is not None and fitted is not None and zoomed > height_of(fitted),
          "Ctrl+wheel zooms in (%s rows, fitted %s)" % (zoomed, height_of(fitted)))
    check(v.title() == "Orbel - red.bmp", "Ctrl+wheel does not page (got %r)" % v.title())

    # A drag pans a picture zoomed beyond the view.
    for _ in range(3):
        v.key("plus")
    before = v.screen().box(PURPLE)
    v.drag(middle[0], middle[1], -200, -100)
    after = v.screen().box(PURPLE)
    check(before is not None and after is not None and abs((before[0] - after[0]) - 200) <= 4,
          "a drag to the left moves the picture with it (purple from %s to %s)" % (before, after))
    check(v.title() == "Orbel - red.bmp", "a drag does not page (got %r)" % v.title())
    v.key("0")

    # Delete: the confirmation, then the file is in the trash and the next picture shown.
    v.xdo("key", "--clearmodifiers", "Delete")
    check(v.wait_dialog("Confirm"), "Delete asks before moving the file to the trash")
    v.xdo("key", "Return")
    check(v.wait_dialog("Confirm", present=False), "Enter answers Yes")
    shows(v, "Orbel - green.bmp", GREEN)
    check(not os.path.exists(os.path.join(folder, "red.bmp")), "red.bmp left its folder")
    check(os.path.exists(os.path.join(trash_home, "Trash", "files", "red.bmp")), "red.bmp is in the trash")
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc after the habits")


def full_screen(display, work, manager):
    """F10 and F: the window covers the screen and shows black around the picture; Esc and
    the same key bring the window back where it was."""
    folder = os.path.join(work, "full-%s" % manager)
    os.mkdir(folder)
    write_bmp(os.path.join(folder, "red.bmp"), 400, 240, RED, PURPLE)
    v = Viewer(display, [folder])
    shows(v, "Orbel - red.bmp", RED)
    screen_size = tuple(int(n) for n in v.xdo("getdisplaygeometry").split())
    before = v.geometry()
    for key, leave in (("F10", "F10"), ("f", "f"), ("F10", "Escape")):
        what = "%s, %s (%s)" % (key, leave, manager)
        v.key(key)
        covered = eventually(lambda: v.geometry()[2:] == screen_size)
        check(covered, "%s: the window covers the screen (%s)" % (what, v.geometry()))
        screen = v.screen()
        corner = screen.at(screen.width - 5, screen.height - 5)
        check(near(corner, (0, 0, 0), 8), "%s: black around the picture (got %s)" % (what, corner))
        check(screen.box(RED) is not None, "%s: the picture is shown" % what)
        v.key(leave)
        check(eventually(lambda: v.geometry() == before), "%s: the window is back as it was (%s, before %s)"
              % (what, v.geometry(), before))
        check(v.proc.poll() is None, "%s: the program goes on" % what)
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc ends the program after full screen (%s)" % manager)


def remembered(display, work):
    """A second run takes the window's size and the fit mode of the first; a damaged settings
    file starts from the defaults."""
    folder = os.path.join(work, "remember")
    os.mkdir(folder)
    write_bmp(os.path.join(folder, "tall.bmp"), 300, 900, RED, PURPLE)
    config = tempfile.mkdtemp(dir=CONFIG)
    v = Viewer(display, [folder], config=config)
    shows(v, "Orbel - tall.bmp", RED)
    v.xdo("windowsize", v.window, "760", "560")
    check(eventually(lambda: v.geometry()[2:] == (760, 560)), "the window takes 760 x 560")
    v.key("F12")
    wide = v.screen().box(RED)
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc ends the first run")
    settings = os.path.join(config, "orbel", "orbel.conf")
    check(os.path.exists(settings), "the settings were written to %s" % settings)
    v = Viewer(display, [folder], config=config)
    check(eventually(lambda: v.geometry()[2:] == (760, 560)), "the second run has the window's size (%s)"
          % (v.geometry(),))
    again = eventually(lambda: v.screen().box(RED))
    check(again is not None and wide is not None and abs(width_of(again) - width_of(wide)) <= 2,
          "the second run fits the width again (%s, %s)" % (again, wide))
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc ends the second run")
    with open(settings, "wb") as f:
        f.write(b"[window]\nwidth=\"\n\x00\xff[[[\n" + os.urandom(2000))
    v = Viewer(display, [folder], config=config)
    shows(v, "Orbel - tall.bmp", RED)
    check(v.geometry()[2:] != (760, 560), "a damaged settings file starts with the default window")
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "Esc after a damaged settings file")


def start_openbox(display):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def start_xvfb():
    r, w = os.pipe()
    # -noreset: without it the server starts over whenever its last client leaves, and a viewer
    # started just after the previous one ended may find no display to connect to.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(r)
    display = ":" + number.decode().strip()
    # The server has named its display; wait until it answers before any client starts.
    env = dict(os.environ, DISPLAY=display)
    deadline = time.time() + 30
    while subprocess.run(["xdotool", "getdisplaygeometry"], env=env, capture_output=True).returncode != 0:
        if time.time() > deadline or xvfb.poll() is not None:
            raise RuntimeError("Xvfb on %s does not answer" % display)
        time.sleep(0.1)
    return xvfb, display


def folder_with_semicolon(display, work):
    """A library in a folder whose name holds ";": Open lists that folder (not its parent with
    the mask before the ";"), and Save As keeps the saved file inside it."""
    parent = os.path.join(work, "semicolon")
    folder = os.path.join(parent, "trip;paris")
    os.makedirs(folder)
    for day, (name, colour) in enumerate((("red.bmp", RED), ("green.bmp", GREEN)), 1):
        path = os.path.join(folder, name)
        write_bmp(path, 400, 240, colour, PURPLE)
        dated(path, day)
    v = Viewer(display, [folder])
    shows(v, "Orbel - red.bmp", RED)
    v.xdo("key", "--clearmodifiers", "ctrl+Insert")
    check(v.wait_dialog("Open Image"), "trip;paris: Ctrl+Ins shows the open dialog")
    # Listed by date, green is the last row of the folder; the parent read with the mask
    # "trip" would hold only the folder itself.
    v.xdo("key", "End")
    v.xdo("key", "Return")
    closed = v.wait_dialog("Open Image", present=False, limit=10)
    check(closed, "trip;paris: the open dialog lists the folder's pictures")
    if not closed:
        v.xdo("key", "Escape")
        v.wait_dialog("Open Image", present=False)
    shows(v, "Orbel - green.bmp", GREEN)

    v.xdo("key", "--clearmodifiers", "ctrl+s")
    check(v.wait_dialog("Save Image"), "trip;paris: Ctrl+S shows the save dialog")
    v.xdo("key", "alt+a")
    check(v.wait_dialog("Save Image As"), "trip;paris: Alt+A shows the save-as dialog")
    v.xdo("key", "ctrl+Return")  # OK with the name it proposes
    check(v.wait_dialog("Save Image As", present=False), "trip;paris: Ctrl+Enter closes the save-as dialog")
    v.xdo("key", "Return")
    check(v.wait_dialog("Save Image", present=False, limit=60), "trip;paris: Enter saves and closes the save dialog")
    inside = os.path.join(folder, "green_v001.jpg")
    eventually(lambda: os.path.exists(inside))
    check(os.path.exists(inside), "trip;paris: the picture was written inside the folder")
    check(os.listdir(parent) == ["trip;paris"],
          "trip;paris: nothing was written beside the folder (got %s)" % sorted(os.listdir(parent)))
    v.xdo("key", "Escape")
    check(v.wait_exit() == 0, "trip;paris: Esc ends the program with status 0")


def main():
    for tool in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(tool) is None:
            print("missing %s (make deps installs it)" % tool)
            return 1
    work = tempfile.mkdtemp(prefix="orbel-e2e-")
    xvfb, display = start_xvfb()
    try:
        folder = os.path.join(work, "pictures")
        os.mkdir(folder)
        names = []
        for day, (name, colour) in enumerate((("red.bmp", RED), ("green.bmp", GREEN), ("blue.bmp", BLUE)), 1):
            path = os.path.join(folder, name)
            write_bmp(path, 400, 240, colour, PURPLE)
            dated(path, day)
            names.append(name)
        broken = os.path.join(folder, "broken.jpg")
        with open(broken, "wb") as f:
            f.write(b"\xff\xd8\xff\xe0" + b"\x00\x10JFIF" + os.urandom(300))
        dated(broken, 4)
        clip = os.path.join(folder, "clip.avi")
        shutil.copy(os.path.join(SAMPLES, "clip.avi"), clip)
        dated(clip, 5)
        last = os.path.join(folder, "yellow.bmp")
        write_bmp(last, 400, 240, YELLOW, PURPLE)
        dated(last, 6)
        empty = os.path.join(work, "empty")
        os.mkdir(empty)
        other = os.path.join(work, "other")
        os.mkdir(other)
        for day, (name, colour) in enumerate((("orange.bmp", ORANGE), ("cyan.bmp", CYAN)), 1):
            path = os.path.join(other, name)
            write_bmp(path, 400, 240, colour, PURPLE)
            dated(path, day)

        # Paging, turning, fitting, zooming, hiding the panels, clicking, stopping, leaving.
        v = Viewer(display, [folder])
        fitted = shows(v, "Orbel - red.bmp", RED)
        v.key("Next")
        shows(v, "Orbel - green.bmp", GREEN)
        v.key("Prior")
        shows(v, "Orbel - red.bmp", RED)
        v.key("End")
        shows(v, "Orbel - yellow.bmp", YELLOW)
        v.key("Prior")
        check(eventually(lambda: v.title() == "Orbel - clip.avi"), "clip title")
        check(eventually(lambda: v.screen().box(YELLOW) is None), "the clip replaced the picture")
        v.key("Prior")
        check(eventually(lambda: v.title() == "Orbel - broken.jpg"), "broken JPEG title (got %r)" % v.title())
        check(v.proc.poll() is None, "a broken JPEG leaves the program running")
        v.key("Home")
        shows(v, "Orbel - red.bmp", RED)
        v.key("ctrl+t")
        shows(v, "Orbel - red.bmp", RED, turned=True)
        v.key("shift+ctrl+t")
        shows(v, "Orbel - red.bmp", RED)
        v.key("F2")
        zoomed = shows(v, "Orbel - red.bmp", RED)
        if zoomed:
            w, h = zoomed[2] - zoomed[0] + 1, zoomed[3] - zoomed[1] + 1
            check(abs(w - 400) <= 3 and abs(h - 240) <= 3, "zoom 1.0 shows 400 x 240 pixels (got %d x %d)" % (w, h))
        v.key("F11")
        again = shows(v, "Orbel - red.bmp", RED)
        check(again == fitted, "Fit Size shows the picture as at the start")
        v.key("F12")
        wide = shows(v, "Orbel - red.bmp", RED)
        if wide and fitted:
            check(wide[2] - wide[0] >= fitted[2] - fitted[0], "Fit Width is at least as wide as Fit Size")
        v.key("F11")
        v.key("shift+F10")
        moved = shows(v, "Orbel - red.bmp", RED)
        if moved and fitted:
            check(moved[0] < fitted[0], "hiding the menu moves the picture left")
        v.key("shift+F10")
        v.key("ctrl+i")
        up = shows(v, "Orbel - red.bmp", RED)
        if up and fitted:
            check(up[1] < fitted[1], "hiding the information moves the picture up")
        v.key("ctrl+i")
        check(shows(v, "Orbel - red.bmp", RED) == fitted, "both panels back: the picture where it was")
        if fitted:
            v.click((fitted[0] + fitted[2]) // 2, (fitted[1] + fitted[3]) // 2)
            shows(v, "Orbel - green.bmp", GREEN)
        v.key("BackSpace")
        check(eventually(lambda: v.screen().box(GREEN) is None), "Backspace empties the view")

        # Open a picture of another folder with the keys only: the path, then the list.
        v.xdo("key", "--clearmodifiers", "ctrl+Insert")
        check(v.wait_dialog("Open Image"), "Ctrl+Ins shows the open dialog")
        v.xdo("key", "F6")  # from the list to the path edit
        v.xdo("key", "ctrl+a")
        v.type(other + "/")
        v.xdo("key", "Return")  # reads the folder and focuses the list
        v.xdo("key", "Home")
        v.xdo("key", "Down")
        v.xdo("key", "Return")
        check(v.wait_dialog("Open Image", present=False), "Enter on a picture closes the open dialog")
        v.settle()
        shows(v, "Orbel - cyan.bmp", CYAN)

        # Rotate by 17.5 degrees with the margins clipped away.
        v.xdo("key", "--clearmodifiers", "ctrl+r")
        check(v.wait_dialog("Rotate Image"), "Ctrl+R shows the rotate dialog")
        v.xdo("key", "ctrl+a")
        v.type("17.5")
        v.xdo("key", "alt+c")
        v.xdo("key", "Return")
        check(v.wait_dialog("Rotate Image", present=False), "Enter closes the rotate dialog")
        def slanted():
            c, p = halves(v.screen(), CYAN)
            return c is not None and p is not None and c[2] - p[0] > 20
        eventually(slanted)
        v.settle()
        check(v.title() == "Orbel - cyan.bmp", "title after rotating (got %r)" % v.title())
        c, p = halves(v.screen(), CYAN)
        check(c is not None and p is not None, "the rotated picture is on screen")
        if c and p:
            # Turned clockwise, the border between the halves slants: the cyan half reaches
            # past the left edge of the purple one.
            check(c[2] - p[0] > 20, "the halves' border slants after rotating (cyan %s, purple %s)" % (c, p))
        rotated = v.screen().pixels

        # High quality in Setup: the picture is prepared again.
        v.xdo("key", "--clearmodifiers", "alt+F2")
        check(v.wait_dialog("Setup Preferences"), "Alt+F2 shows the setup dialog")
        v.xdo("key", "Down")  # the quality list has the focus: the high quality
        v.xdo("key", "Return")
        check(v.wait_dialog("Setup Preferences", present=False), "Enter closes the setup dialog")
        eventually(lambda: v.screen().pixels != rotated)
        v.settle()
        check(v.title() == "Orbel - cyan.bmp", "title after the setup (got %r)" % v.title())
        c, p = halves(v.screen(), CYAN)
        check(c is not None and p is not None and c[2] - p[0] > 20, "the rotated picture is still shown")
        check(v.screen().pixels != rotated, "high quality draws the picture anew")

        # Save the rotated picture as PNG, 800 pixels wide, with the keys only.
        v.xdo("key", "--clearmodifiers", "ctrl+s")
        check(v.wait_dialog("Save Image"), "Ctrl+S shows the save dialog")
        v.xdo("key", "Down")  # the type list has the focus: from JPEG to PNG
        v.xdo("key", "alt+o")  # no longer the original size
        time.sleep(0.5)  # a hot key clicks its box after a short press, as a user sees it
        v.xdo("key", "alt+w")
        v.xdo("key", "ctrl+a")
        v.type("800")
        v.xdo("key", "Return")
        check(v.wait_dialog("Save Image", present=False, limit=60), "Enter saves and closes the save dialog")
        v.settle()
        written = os.path.join(other, "cyan_v001.png")
        eventually(lambda: os.path.exists(written))
        check(os.path.exists(written), "the picture was written as %s" % written)
        if os.path.exists(written):
            with open(written, "rb") as f:
                head = f.read(24)
            width, height = struct.unpack(">II", head[16:24])
            check(head[:8] == b"\x89PNG\r\n\x1a\n" and width == 800,
                  "a PNG 800 pixels wide (got %d x %d)" % (width, height))
            check(0 < height < 800, "the clipped rotation keeps a landscape shape (height %d)" % height)
        check(v.title() == "Orbel - cyan.bmp", "the shown picture stays current after saving (got %r)" % v.title())

        # Browse the library and pick its first picture with the keys.
        v.xdo("key", "F3")
        check(v.wait_dialog("Browse Image Library"), "F3 shows the browser")
        v.xdo("key", "Home")
        v.xdo("key", "Return")
        check(v.wait_dialog("Browse Image Library", present=False), "Enter chooses and closes the browser")
        v.settle()
        shows(v, "Orbel - orange.bmp", ORANGE)
        v.xdo("key", "Escape")
        status = v.wait_exit()
        check(status == 0, "Esc ends the program with status 0 (got %s)" % status)

        folder_with_semicolon(display, work)
        save_before_shown(display, work)

        # Started on one file, on a missing path and on an empty folder.
        v = Viewer(display, [os.path.join(folder, "blue.bmp")])
        shows(v, "Orbel - blue.bmp", BLUE)
        v.xdo("key", "Escape")
        check(v.wait_exit() == 0, "Esc after starting on a file")

        # Started on several files, as a shell's *.bmp gives them: the first is shown, the rest
        # are ignored, and the keys page through its folder as usual.
        try:
            v = Viewer(display, [os.path.join(folder, "green.bmp"), os.path.join(folder, "blue.bmp")])
        except RuntimeError as e:
            check(False, "a start on two files shows a window (%s)" % e)
        else:
            shows(v, "Orbel - green.bmp", GREEN)
            v.key("Next")
            shows(v, "Orbel - blue.bmp", BLUE)
            v.key("Prior")
            shows(v, "Orbel - green.bmp", GREEN)
            v.xdo("key", "Escape")
            check(v.wait_exit() == 0, "Esc after starting on two files")
        for args, what in (([os.path.join(work, "missing.png")], "a missing path"), ([empty], "an empty folder")):
            v = Viewer(display, args)
            if what == "a missing path":
                # The user is told what was not found; its folder holds no picture.
                check(v.wait_dialog("Warning"), "a missing path: a warning names it")
                box = v.xdo("search", "--onlyvisible", "--name", "^Warning$", check=False).split()
                if box:
                    v.xdo("windowfocus", "--sync", box[0], check=False)
                v.xdo("key", "Return")
                check(v.wait_dialog("Warning", present=False), "a missing path: Enter closes the warning")
            check(eventually(lambda: v.title() == "Orbel"), "%s: the title alone (got %r)" % (what, v.title()))
            check(v.screen().box(PURPLE) is None, "%s: no picture" % what)
            v.xdo("key", "Escape")
            check(v.wait_exit() == 0, "%s: Esc ends the program with status 0" % what)

        crop_frame_outlives_overtaken_shows(display, work)
        habits(display, work)
        remembered(display, work)
        full_screen(display, work, "no window manager")
        if shutil.which("openbox"):
            wm = start_openbox(display)
            try:
                time.sleep(1)  # openbox takes the screen before the window asks it for full screen
                full_screen(display, work, "openbox")
            finally:
                wm.terminate()
                wm.wait()
        else:
            check(False, "openbox is installed (make deps installs it)")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(RUNTIME, ignore_errors=True)
        shutil.rmtree(CONFIG, ignore_errors=True)
    if FAILURES:
        print("%d check(s) failed" % len(FAILURES))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
