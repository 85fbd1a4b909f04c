#!/usr/bin/python3
"""Times image viewers as a user sees them, from the screen of an X server (see README.md).

  viewbench.py make DIR WIDTH HEIGHT COUNT   writes COUNT JPEGs p01.jpg.. into DIR
  viewbench.py run DIR VIEWER...             times the viewers on DIR's pictures (DISPLAY set)
  viewbench.py phases DIR [RUNS]             times the phases of Orbel's start on DIR's first
                                             picture: its own marks and the screen (DISPLAY set)

Each picture has its own dominant colour, plainest in a block at its centre, over a textured,
noisy body so that decoding costs what a photo costs. A picture counts as shown in the first
polled frame whose patch at the picture's centre on screen has that picture's colour: a rough
first frame counts when its colour is already right.
"""
import colorsys
import ctypes
import ctypes.util
import json
import os
import random
import signal
import statistics
import subprocess
import sys
import time

# ---------------------------------------------------------------------------------------------
# Pictures


def colours(count):
    """Distinct saturated colours, neighbours in the sequence far apart in hue."""
    out = []
    step = 7 if count % 7 else 3
    for i in range(count):
        h = ((i * step) % count) / count
        v = 0.85 if i % 2 == 0 else 0.65
        r, g, b = colorsys.hsv_to_rgb(h, 0.85, v)
        out.append((round(r * 255), round(g * 255), round(b * 255)))
    return out


def make(folder, width, height, count):
    import numpy as np
    from PIL import Image

    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(12345)
    x = np.linspace(0.0, 1.0, width, dtype=np.float32)[None, :]
    y = np.linspace(0.0, 1.0, height, dtype=np.float32)[:, None]
    # Smooth shapes at a few scales, like light and objects in a photo, in 0..1.
    body = (0.5 + 0.2 * np.sin(2 * np.pi * (3 * x + 2 * y)) * np.cos(2 * np.pi * 5 * y)
            + 0.15 * np.sin(2 * np.pi * 23 * x * (1 + y)) + 0.1 * np.cos(2 * np.pi * 41 * (x - y) ** 2))
    grain = rng.normal(0.0, 9.0, size=(height, width)).astype(np.float32)
    chroma = rng.normal(0.0, 3.0, size=(height, width)).astype(np.float32)
    bx0, bx1 = int(width * 0.35), int(width * 0.65)
    by0, by1 = int(height * 0.35), int(height * 0.65)
    for i, colour in enumerate(colours(count)):
        shift = i * 997
        b = np.roll(body, shift, axis=1)
        g = np.roll(grain, shift * 7, axis=1)
        c = np.roll(chroma, shift * 3, axis=0)
        planes = []
        for k, level in enumerate(colour):
            p = level * (0.4 + 0.9 * b) + g + (c if k != 1 else -c)
            block = p[by0:by1, bx0:bx1]
            block[...] = level + 0.5 * g[by0:by1, bx0:bx1]
            planes.append(np.clip(p, 0, 255).astype(np.uint8))
        name = os.path.join(folder, f"p{i + 1:02d}.jpg")
        Image.fromarray(np.dstack(planes), "RGB").save(name, quality=90)
        stamp = 1_700_000_000 + i * 60  # dates in the order of the names
        os.utime(name, (stamp, stamp))
    with open(os.path.join(folder, "colours.json"), "w") as f:
        json.dump({"size": [width, height], "colours": colours(count)}, f)


# ---------------------------------------------------------------------------------------------
# The X server through Xlib and XTest


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class Screen:
    def __init__(self):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xt = ctypes.CDLL("libXtst.so.6")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(XWindowAttributes)]
        x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                                   ctypes.c_int]
        x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
        self.xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                              ctypes.c_ulong]
        self.d = x.XOpenDisplay(None)
        if not self.d:
            sys.exit("cannot open the X display")
        self.root = x.XDefaultRootWindow(self.d)
        # Windows vanish under us (a viewer closing); an X error must not end the benchmark.
        self._handler = ERROR_HANDLER(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)

    def grab(self, x0, y0, w, h):
        """Bytes B, G, R, X per pixel of a screen rectangle."""
        img = self.x.XGetImage(self.d, self.root, x0, y0, w, h, 0xFFFFFFFF, 2)
        if not img:
            return None
        im = img.contents
        if im.bits_per_pixel != 32:
            sys.exit("the screen needs 24-bit colour at 32 bits per pixel")
        data = ctypes.string_at(im.data, im.bytes_per_line * h)
        bpl = im.bytes_per_line
        self.x.XFree(im.data)
        self.x.XFree(img)
        return data, bpl

    def mean(self, cx, cy, r=3):
        got = self.grab(cx - r, cy - r, 2 * r, 2 * r)
        if got is None:
            return (0, 0, 0)
        data, bpl = got
        s = [0, 0, 0]
        for j in range(2 * r):
            row = data[j * bpl:j * bpl + 8 * r]
            s[0] += sum(row[2::4])
            s[1] += sum(row[1::4])
            s[2] += sum(row[0::4])
        n = 4 * r * r
        return (s[0] / n, s[1] / n, s[2] / n)

    def windows(self):
        """Viewable top-level windows as (area, id, x, y, w, h), largest first."""
        r, p = ctypes.c_ulong(), ctypes.c_ulong()
        kids = ctypes.POINTER(ctypes.c_ulong)()
        n = ctypes.c_uint()
        if not self.x.XQueryTree(self.d, self.root, ctypes.byref(r), ctypes.byref(p),
                                 ctypes.byref(kids), ctypes.byref(n)):
            return []
        out = []
        for i in range(n.value):
            a = XWindowAttributes()
            if self.x.XGetWindowAttributes(self.d, kids[i], ctypes.byref(a)) and \
                    a.map_state == 2 and a.width >= 200 and a.height >= 200:
                out.append((a.width * a.height, kids[i], a.x, a.y, a.width, a.height))
        if kids:
            self.x.XFree(kids)
        return sorted(out, reverse=True)

    def place(self, win, w, h):
        self.x.XMoveResizeWindow(self.d, win, 0, 0, w, h)
        self.x.XFlush(self.d)

    def focus(self, win, px, py):
        self.x.XWarpPointer(self.d, 0, self.root, 0, 0, 0, 0, px, py)
        self.x.XSetInputFocus(self.d, win, 1, 0)  # RevertToPointerRoot, CurrentTime
        self.x.XSync(self.d, 0)

    def key(self, name):
        code = self.x.XKeysymToKeycode(self.d, self.x.XStringToKeysym(name.encode()))
        self.xt.XTestFakeKeyEvent(self.d, code, 1, 0)
        self.xt.XTestFakeKeyEvent(self.d, code, 0, 0)
        self.x.XFlush(self.d)
        return time.perf_counter()


# ---------------------------------------------------------------------------------------------
# Viewers


WIN_W, WIN_H = 1600, 1000
GEOMETRY = f"{WIN_W}x{WIN_H}+0+0"


def viewer_command(name, folder, index, files):
    """(command, key for the next picture, whether the window must be sized once it shows)."""
    path = files[index]
    if name == "orbel":
        exe = os.environ.get("ORBEL", "build-release/src/app/orbel")
        return [exe, "-geometry", GEOMETRY, path], "Next", False
    if name == "feh":
        return ["feh", "-g", GEOMETRY, "--scale-down", "-S", "filename", "--start-at", path,
                folder], "space", False
    if name == "nsxiv":
        return ["nsxiv", "-g", GEOMETRY, "-s", "d", "-n", str(index + 1)] + files, "n", False
    if name == "qimgv":
        return ["qimgv", "-geometry", GEOMETRY, path], "Right", False
    if name == "geeqie":
        return ["geeqie", "-n", f"--geometry={GEOMETRY}", "-t", path], "Next", False
    if name == "eog":
        return ["eog", "-n", path], "Right", True
    sys.exit(f"unknown viewer {name}")


def tree(pid):
    """pid and its descendants."""
    parent = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open(f"/proc/{d}/stat") as f:
                    parent[int(d)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += [c for c, pp in parent.items() if pp == p]
    return out


def hwm_mb(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


class Run:
    def __init__(self, scr, name, folder, pal, home):
        self.scr, self.name, self.folder, self.pal = scr, name, folder, pal
        self.files = [os.path.join(folder, f"p{i + 1:02d}.jpg") for i in range(len(pal))]
        self.home = home
        self.proc = None
        self.peak = {}

    def classify(self, rgb):
        """Index of the picture whose colour the patch has, or None."""
        best, dist = None, 1e9
        for i, c in enumerate(self.pal):
            d = max(abs(rgb[k] - c[k]) for k in range(3))
            if d < dist:
                best, dist = i, d
        return best if dist <= 40 else None

    def start(self, index):
        cmd, self.key_name, self.sized = viewer_command(self.name, self.folder, index, self.files)
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/.config",
                   XDG_CACHE_HOME=f"{self.home}/.cache", XDG_DATA_HOME=f"{self.home}/.local/share",
                   XDG_RUNTIME_DIR=f"{self.home}/run", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        os.makedirs(f"{self.home}/run", mode=0o700, exist_ok=True)
        self.log = open(f"{self.home}/log.txt", "a")
        t0 = time.perf_counter()
        self.proc = subprocess.Popen(cmd, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                     stdin=subprocess.DEVNULL, start_new_session=True)
        return t0

    def sample_memory(self):
        for p in tree(self.proc.pid):
            try:
                with open(f"/proc/{p}/status") as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            self.peak[p] = max(self.peak.get(p, 0), int(line.split()[1]))
            except OSError:
                pass

    def stop(self):
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
                self.proc.wait(5)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.proc.wait()
        self.log.close()
        # Wait for the window to go so that the next viewer starts on an empty screen.
        end = time.perf_counter() + 5
        while self.scr.windows() and time.perf_counter() < end:
            time.sleep(0.05)

    def wait_window(self, deadline):
        while time.perf_counter() < deadline:
            if self.proc.poll() is not None:
                return None
            wins = self.scr.windows()
            if wins:
                return wins[0]
            time.sleep(0.001)
        return None

    def wait_picture(self, probe, want, t0, timeout):
        """Seconds from t0 to the first frame showing picture `want`; None on timeout."""
        end = t0 + timeout
        while True:
            now = time.perf_counter()
            if self.classify(self.scr.mean(*probe)) == want:
                return now - t0
            if now > end or self.proc.poll() is not None:
                return None
            time.sleep(0.0005)

    def smooth(self, probe, t0, seconds=1.5):
        """Seconds from t0 to the last change, within `seconds`, of a textured patch away
        from the picture's centre: when a rough first frame gave way to the smooth one."""
        x, y = probe[0] - 300, probe[1] + 200
        last, changed = None, time.perf_counter()
        end = changed + seconds
        while time.perf_counter() < end:
            got = self.scr.grab(x, y, 32, 32)
            if got and got[0] != last:
                last, changed = got[0], time.perf_counter()
            time.sleep(0.004)
        return changed - t0

    def settled(self, probe, seconds=1.5, timeout=12.0):
        """The picture shown once the screen stopped changing for `seconds`."""
        end = time.perf_counter() + timeout
        last, since = "x", time.perf_counter()
        while time.perf_counter() < end:
            got = self.classify(self.scr.mean(*probe))
            if got != last:
                last, since = got, time.perf_counter()
            elif time.perf_counter() - since >= seconds:
                break
            time.sleep(0.01)
        return last


def calibrate(scr, pal, first):
    """The centre of the area showing picture `first` (the picture's centre on screen)."""
    got = scr.grab(0, 0, WIN_W, WIN_H)
    data, bpl = got
    c = pal[first]
    xs, ys = [], []
    for yy in range(0, WIN_H, 4):
        row = yy * bpl
        for xx in range(0, WIN_W, 4):
            o = row + 4 * xx
            if abs(data[o + 2] - c[0]) <= 30 and abs(data[o + 1] - c[1]) <= 30 and \
                    abs(data[o] - c[2]) <= 30:
                xs.append(xx)
                ys.append(yy)
    if len(xs) < 50:
        return None
    return (int(statistics.median(xs)), int(statistics.median(ys)))


def one_run(scr, name, folder, pal, home, pages, probe=None):
    """One start of the viewer: first picture, `pages` prefetched pages, ten quick presses."""
    r = Run(scr, name, folder, pal, home)
    res = {"viewer": name, "window": None, "first": None, "first_smooth": None, "pages": [],
           "pages_smooth": [], "quick": None, "quick_shown": None,
           "memory": None, "notes": []}
    t0 = r.start(0)
    try:
        win = r.wait_window(t0 + 20)
        if win is None:
            res["notes"].append(f"no window (exit status {r.proc.poll()})")
            return res, probe
        res["window"] = time.perf_counter() - t0
        if r.sized and (win[4], win[5]) != (WIN_W, WIN_H):
            scr.place(win[1], WIN_W, WIN_H)
        if probe is None:
            end = time.perf_counter() + 30
            while probe is None and time.perf_counter() < end:
                time.sleep(0.5)
                if calibrate(scr, pal, 0):
                    time.sleep(2)  # the final layout, after any rough first frame
                    probe = calibrate(scr, pal, 0)
            if probe is None:
                res["notes"].append("first picture not found on screen")
                return res, None
        res["first"] = r.wait_picture(probe, 0, t0, 20)
        if res["first"] is None:
            res["notes"].append(f"first picture not shown (saw {r.classify(scr.mean(*probe))})")
            return res, probe
        res["first_smooth"] = r.smooth(probe, t0)
        wins = scr.windows()
        if not wins:
            res["notes"].append("window gone")
            return res, probe
        scr.focus(wins[0][1], probe[0], probe[1])
        shown = 0
        for _ in range(pages):
            time.sleep(0.5)
            r.sample_memory()
            t0 = scr.key(r.key_name)
            t = r.wait_picture(probe, shown + 1, t0, 10)
            if t is None:
                now = r.settled(probe)
                res["notes"].append(f"page {shown + 1}->{shown + 2}: picture {now if now is None else now + 1} stays")
                return res, probe
            res["pages"].append(t)
            res["pages_smooth"].append(r.smooth(probe, t0))
            shown += 1
        time.sleep(2.0)
        target = shown + 10
        t0 = scr.key(r.key_name)
        for k in range(1, 10):
            while time.perf_counter() < t0 + 0.05 * k:
                time.sleep(0.0005)
            scr.key(r.key_name)
        res["quick"] = r.wait_picture(probe, target, t0, 30)
        now = r.settled(probe)
        res["quick_shown"] = None if now is None else now - shown
        if res["quick"] is None or now != target:
            res["notes"].append(f"ten presses from picture {shown + 1}: picture "
                                f"{now if now is None else now + 1} shows at the end, "
                                f"{'' if res['quick'] else 'never '}{target + 1} on the way")
            res["quick"] = None
        r.sample_memory()
        res["memory"] = sum(r.peak.values()) / 1024
        res["pid_count"] = len(r.peak)
    finally:
        if r.proc.poll() is not None and r.proc.returncode not in (0, None):
            res["notes"].append(f"exited with status {r.proc.returncode}")
        r.stop()
    return res, probe


def q95(values):
    if not values:
        return None
    s = sorted(values)
    return s[min(len(s) - 1, int(round(0.95 * (len(s) - 1))))]


def run(folder, viewers):
    with open(os.path.join(folder, "colours.json")) as f:
        meta = json.load(f)
    pal = [tuple(c) for c in meta["colours"]]
    runs = int(os.environ.get("RUNS", "3"))
    pages = min(int(os.environ.get("PAGES", "6")), len(pal) - 11)  # ten presses still fit
    work = os.environ.get("HOMES", os.path.join(folder, "homes"))
    scr = Screen()
    if scr.windows():
        sys.exit("the screen already shows a window; start on an empty X server")
    probes, results = {}, {v: [] for v in viewers}
    # Round 0 finds where each viewer shows the picture's centre and warms the file cache; its
    # figures are not counted. Later rounds interleave the viewers, in a new order each round.
    for rnd in range(runs + 1):
        order = viewers[:] if rnd == 0 else random.Random(rnd).sample(viewers, len(viewers))
        for v in order:
            if rnd > 0 and probes.get(v) is None:
                continue
            res, probe = one_run(scr, v, folder, pal, os.path.join(work, v), pages, probes.get(v))
            probes[v] = probe
            tag = "warm-up" if rnd == 0 else f"round {rnd}"
            print(f"  {tag:8} {v:7} window={fmt(res['window'])} first={fmt(res['first'])}/{fmt(res['first_smooth'])}"
                  f" pages={[fmt(p) for p in res['pages']]} smooth={[fmt(p) for p in res['pages_smooth']]}"
                  f" quick={fmt(res['quick'])} mem={res['memory'] and round(res['memory'])} MB"
                  f" probe={probe} {'; '.join(res['notes'])}", flush=True)
            if rnd > 0:
                results[v].append(res)
    print(json.dumps({"size": meta["size"], "results": results}), file=sys.stderr)
    table(meta["size"], results)


def fmt(s):
    return "-" if s is None else f"{s * 1000:.0f}"


def table(size, results):
    rows = {}
    for v, rs in results.items():
        firsts = [r["first"] for r in rs if r["first"] is not None]
        pages = [p for r in rs for p in r["pages"]]
        quick = [r["quick"] for r in rs if r["quick"] is not None]
        mems = [r["memory"] for r in rs if r["memory"] is not None]
        lost = [r["quick_shown"] for r in rs if r["quick_shown"] is not None and r["quick_shown"] != 10]
        wins = [r["window"] for r in rs if r["window"] is not None]
        first_smooth = [r["first_smooth"] for r in rs if r.get("first_smooth") is not None]
        pages_smooth = [p for r in rs for p in r.get("pages_smooth", [])]
        rows[v] = {
            "window": statistics.median(wins) if wins else None,
            "first": statistics.median(firsts) if firsts else None,
            "page": statistics.median(pages) if pages else None,
            "first_smooth": statistics.median(first_smooth) if first_smooth else None,
            "page_smooth": statistics.median(pages_smooth) if pages_smooth else None,
            "page95": q95(pages),
            "quick": statistics.median(quick) if quick else None,
            "mem": max(mems) if mems else None,
            "n": f"{len(firsts)}/{len(pages)}/{len(quick)}",
            "lost": lost,
        }
    print(f"\n{size[0]}x{size[1]} ({size[0] * size[1] / 1e6:.0f} MP), window {WIN_W}x{WIN_H}: "
          "medians in ms; memory: highest peak in MB")
    print("| viewer | window mapped | first picture | (smooth) | page median | page p95 | (smooth) "
          "| ten presses | peak memory | runs first/pages/ten | ten presses: pictures moved when wrong |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for v, r in rows.items():
        print(f"| {v} | {fmt(r['window'])} | {fmt(r['first'])} | {fmt(r['first_smooth'])} | {fmt(r['page'])} "
              f"| {fmt(r['page95'])} | {fmt(r['page_smooth'])} | {fmt(r['quick'])} "
              f"| {'-' if r['mem'] is None else round(r['mem'])} | {r['n']} | {r['lost'] or ''} |")
    if "orbel" in rows and rows["orbel"]["first"] is not None:
        peers = {v: r for v, r in rows.items() if v != "orbel"}
        o = rows["orbel"]
        print("\n| figure | orbel | fastest peer | ratio | target |")
        print("|---|---|---|---|---|")
        large = size[0] * size[1] > 10_000_000
        # (Orbel's figure, the peers' figure it is held against, label, target ratio)
        figures = [("first", "first", "first picture", "<= 0.6" if large else "<= 1.0")]
        if large:
            figures.append(("first_smooth", "first", "exact picture (vs the first picture)", "<= 1.0"))
        figures += [("page", "page", "page median", ""), ("quick", "quick", "ten presses", "<= 0.5")]
        for key, peer_key, label, target in figures:
            best = min(((r[peer_key], v) for v, r in peers.items() if r[peer_key] is not None), default=None)
            if best and o[key] is not None:
                print(f"| {label} | {fmt(o[key])} | {best[1]} {fmt(best[0])} | {o[key] / best[0]:.2f} | {target} |")
        print(f"| page p95 | {fmt(o['page95'])} | | | |")
        print(f"| peak memory | {'-' if o['mem'] is None else round(o['mem'])} MB | | | |")


# ---------------------------------------------------------------------------------------------
# The phases of Orbel's start


def read_marks(path, start_ms):
    """The program's start marks (ORBEL_START_MARKS) in its log, in ms from start_ms."""
    marks = {}
    with open(path) as f:
        for line in f:
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[0] == "orbel-mark":
                marks.setdefault(parts[2].strip(), float(parts[1]) - start_ms)
    return marks


def phase_run(scr, folder, pal, home, probe):
    """One start of Orbel on the first picture: its marks and the screen's times, in ms."""
    r = Run(scr, "orbel", folder, pal, home)
    os.environ["ORBEL_START_MARKS"] = "1"
    if os.path.exists(f"{home}/log.txt"):
        os.remove(f"{home}/log.txt")
    t0 = r.start(0)
    # perf_counter is the monotonic clock on Linux, the clock of the marks.
    start_ms = t0 * 1000
    seen = {}
    try:
        win = r.wait_window(t0 + 20)
        if win is None:
            return seen, probe
        seen["screen: window mapped"] = (time.perf_counter() - t0) * 1000
        if (win[4], win[5]) != (WIN_W, WIN_H):
            scr.place(win[1], WIN_W, WIN_H)
        if probe is None:
            time.sleep(3)
            probe = calibrate(scr, pal, 0)
            return seen, probe
        first = r.wait_picture(probe, 0, t0, 20)
        if first is not None:
            seen["screen: first picture"] = first * 1000
            seen["screen: last change (exact)"] = r.smooth(probe, t0) * 1000
    finally:
        r.stop()
        os.environ.pop("ORBEL_START_MARKS", None)
    seen.update(read_marks(f"{home}/log.txt", start_ms))
    return seen, probe


def phases(folder, runs):
    with open(os.path.join(folder, "colours.json")) as f:
        pal = [tuple(c) for c in json.load(f)["colours"]]
    scr = Screen()
    if scr.windows():
        sys.exit("the screen already shows a window; start on an empty X server")
    home = os.path.join(os.environ.get("HOMES", os.path.join(folder, "homes")), "phases")
    os.makedirs(home, exist_ok=True)
    _, probe = phase_run(scr, folder, pal, home, None)  # finds the picture; warms the cache
    if probe is None:
        sys.exit("the first picture was not found on the screen")
    table_rows = {}
    for _ in range(runs):
        seen, _ = phase_run(scr, folder, pal, home, probe)
        for name, ms in seen.items():
            table_rows.setdefault(name, []).append(ms)
    print(f"\nOrbel's start on {os.path.basename(folder.rstrip('/'))}/p01.jpg, {runs} runs, ms from exec")
    print("| phase | median | min | max |")
    print("|---|---|---|---|")
    for name, values in sorted(table_rows.items(), key=lambda kv: statistics.median(kv[1])):
        print(f"| {name} | {statistics.median(values):.0f} | {min(values):.0f} | {max(values):.0f} |")


if __name__ == "__main__":
    if len(sys.argv) >= 6 and sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    elif len(sys.argv) >= 4 and sys.argv[1] == "run":
        run(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) >= 3 and sys.argv[1] == "phases":
        phases(sys.argv[2], int(sys.argv[3]) if len(sys.argv) >= 4 else 5)
    else:
        sys.exit(__doc__)
