#!/usr/bin/env python3
"""Draws the toolkit's 16-pixel glyphs and writes them as plain-text PGM pictures.

Each glyph is 32 x 16 grey pixels: the normal image on the left, the disabled image (the same
drawing at low contrast) on the right. Grey 127 is the background that shows through when the
glyph is shaded onto a control; darker greys darken, lighter greys lighten it.

The same drawings are also made at twice the size, 64 x 32 (nglyphs32_nnn.pgm), for screens
scaled by 2: the shapes are sampled again at the finer pixels instead of stretching the small
pictures.

Run from this folder:  python3 draw_glyphs.py
It rewrites nglyphs16_nnn.pgm and nglyphs32_nnn.pgm here and ../glyphs.qrc.
"""

import math
import os

SIZE = 16
SUB = 4  # samples per pixel side (anti-aliasing)
BACK = 127.0

INK = 0      # outlines and arrows
DARK = 60    # secondary dark parts
MID = 100
PAPER = 250  # light fills
LIGHT = 205


class Canvas:
    """A glyph of SIZE x SIZE units drawn at scale pixels per unit."""

    def __init__(self, scale=1):
        self.scale = scale
        self.px = [[BACK] * (SIZE * scale) for _ in range(SIZE * scale)]

    def paint(self, inside, value):
        """Mixes value into every pixel by the share of its samples inside the shape."""
        n, k = SIZE * self.scale, self.scale
        for y in range(n):
            for x in range(n):
                hits = 0
                for sy in range(SUB):
                    for sx in range(SUB):
                        if inside((x + (sx + 0.5) / SUB) / k, (y + (sy + 0.5) / SUB) / k):
                            hits += 1
                if hits:
                    a = hits / (SUB * SUB)
                    self.px[y][x] = self.px[y][x] * (1 - a) + value * a

    # Shapes; coordinates in pixels, (0, 0) the top-left corner of the glyph.
    def rect(self, x0, y0, x1, y1, value):
        self.paint(lambda x, y: x0 <= x < x1 and y0 <= y < y1, value)

    def frame(self, x0, y0, x1, y1, value, fill=None, w=1.0):
        self.rect(x0, y0, x1, y1, value)
        self.rect(x0 + w, y0 + w, x1 - w, y1 - w, BACK if fill is None else fill)

    def polygon(self, points, value):
        self.paint(lambda x, y: inside_polygon(points, x, y), value)

    def line(self, x0, y0, x1, y1, value, w=1.5):
        self.paint(lambda x, y: segment_distance(x, y, x0, y0, x1, y1) <= w / 2, value)

    def polyline(self, points, value, w=1.5):
        for (a, b) in zip(points, points[1:]):
            self.line(a[0], a[1], b[0], b[1], value, w)

    def disc(self, cx, cy, r, value):
        self.paint(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, value)

    def arc(self, cx, cy, r, w, a0, a1, value):
        """A ring piece from angle a0 to a1 (degrees, 0 = right, counting clockwise on screen)."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - r) > w / 2:
                return False
            a = math.degrees(math.atan2(y - cy, x - cx)) % 360
            lo, hi = a0 % 360, a1 % 360
            return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        self.paint(inside, value)

    def mirrored(self):
        c = Canvas(self.scale)
        c.px = [list(reversed(row)) for row in self.px]
        return c


def inside_polygon(points, x, y):
    result = False
    n = len(points)
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                result = not result
    return result


def segment_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0 if length2 == 0 else max(0, min(1, ((px - x0) * dx + (py - y0) * dy) / length2))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def arrow_head(c, tip, direction, size, value):
    """A solid triangle with its tip at tip pointing along direction (degrees)."""
    a = math.radians(direction)
    bx, by = tip[0] - size * math.cos(a), tip[1] - size * math.sin(a)
    px, py = -math.sin(a) * size * 0.8, math.cos(a) * size * 0.8
    c.polygon([tip, (bx + px, by + py), (bx - px, by - py)], value)


# --- the pictures -------------------------------------------------------------------------

def folder(c, open_flap=False):
    c.polygon([(1, 3), (6, 3), (7.5, 4.5), (15, 4.5), (15, 14), (1, 14)], INK)
    c.polygon([(2, 4), (5.6, 4), (7.1, 5.5), (14, 5.5), (14, 13), (2, 13)], LIGHT)
    if open_flap:
        c.polygon([(1, 14), (3.5, 7.5), (16, 7.5), (13.5, 14)], INK)
        c.polygon([(2.3, 13), (4.2, 8.5), (14.5, 8.5), (12.7, 13)], PAPER)
    else:
        c.rect(2, 6.5, 14, 7.5, INK)
        c.rect(2, 7.5, 14, 13, PAPER)


def page(c, x0=2.5, fill=PAPER):
    c.polygon([(x0, 1), (x0 + 7.5, 1), (x0 + 11, 4.5), (x0 + 11, 15), (x0, 15)], INK)
    c.polygon([(x0 + 1, 2), (x0 + 7, 2), (x0 + 10, 5), (x0 + 10, 14), (x0 + 1, 14)], fill)
    c.polygon([(x0 + 7, 1.5), (x0 + 7, 5), (x0 + 10.5, 5)], MID)


def g_home(c):
    c.polygon([(8, 1), (15.5, 8), (13.5, 8), (13.5, 15), (2.5, 15), (2.5, 8), (0.5, 8)], INK)
    c.polygon([(8, 2.6), (13.4, 7.7), (12.5, 7.7), (12.5, 14), (3.5, 14), (3.5, 7.7), (2.6, 7.7)], PAPER)
    c.rect(6.5, 9, 9.5, 14, INK)
    c.rect(11, 2, 12.5, 5, INK)


def g_up(c):
    folder(c)
    c.rect(7, 8.5, 9, 13, INK)
    arrow_head(c, (8, 6.5), -90, 3.5, INK)


def g_exit(c):
    c.frame(1.5, 1, 8.5, 15, INK, PAPER)
    c.rect(6, 7, 11, 9, INK)
    arrow_head(c, (15, 8), 0, 5, INK)


def g_ok(c):
    c.polyline([(2, 8.5), (6, 12.5), (14, 3.5)], INK, 2.6)


def g_cancel(c):
    c.line(3.5, 3.5, 12.5, 12.5, INK, 2.6)
    c.line(12.5, 3.5, 3.5, 12.5, INK, 2.6)


def g_new_folder(c):
    folder(c)
    for a in (0, 45, 90, 135):
        r = math.radians(a)
        c.line(12.5 - 3.5 * math.cos(r), 3.5 - 3.5 * math.sin(r), 12.5 + 3.5 * math.cos(r),
               3.5 + 3.5 * math.sin(r), 255 if a % 90 else INK, 1.3)


def g_clear(c):
    # A waste bin.
    c.rect(2, 2.5, 14, 4.5, INK)
    c.rect(6, 1, 10, 2.5, INK)
    c.polygon([(3, 4.5), (13, 4.5), (12, 15), (4, 15)], INK)
    c.polygon([(4.1, 5.5), (11.9, 5.5), (11.1, 14), (4.9, 14)], PAPER)
    for x in (6, 8, 10):
        c.line(x, 7, x, 12.5, DARK, 1)


def g_refresh(c):
    c.arc(8, 8.5, 5, 2.2, 35, 300, INK)
    arrow_head(c, (14.2, 8.8), 90, 4.2, INK)


def g_setup(c):
    def gear(x, y):
        d = math.hypot(x - 8, y - 8)
        a = math.atan2(y - 8, x - 8)
        tooth = math.cos(8 * a) > 0.1
        return d <= (7.3 if tooth else 5.5) and d >= 2.2
    c.paint(gear, INK)
    c.paint(lambda x, y: 3.4 <= math.hypot(x - 8, y - 8) <= 4.4, LIGHT)


def g_zoom(c):
    c.disc(6.5, 6.5, 5.5, INK)
    c.disc(6.5, 6.5, 4, PAPER)
    c.line(10.5, 10.5, 14.5, 14.5, INK, 3)
    c.rect(4.5, 6, 8.5, 7, DARK)
    c.rect(6, 4.5, 7, 8.5, DARK)


def g_folder(c):
    folder(c)


def g_file(c):
    page(c)


def g_selected_file(c):
    page(c, fill=DARK)
    c.polyline([(5, 9), (7, 11.5), (11, 6.5)], 255, 2)


def g_accepted_file(c):
    page(c)
    c.polygon([(4.5, 13), (7, 8.5), (9, 11), (10.5, 9.5), (12, 13)], DARK)
    c.disc(6, 6, 1.3, DARK)


def g_browse(c):
    for (x, y) in ((1, 1), (9, 1), (1, 9), (9, 9)):
        c.frame(x, y, x + 6, y + 6, INK, PAPER)
        c.polygon([(x + 1, y + 5), (x + 3, y + 2.5), (x + 5, y + 5)], DARK)


def g_open(c):
    folder(c, open_flap=True)


def g_save(c):
    c.polygon([(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)], INK)
    c.rect(4, 2, 12, 6.5, PAPER)
    c.rect(9.5, 2.5, 11, 6, INK)
    c.rect(3, 9, 13, 15, PAPER)
    c.rect(4.5, 10.5, 11.5, 11.3, MID)
    c.rect(4.5, 12.5, 11.5, 13.3, MID)


def g_previous(c):
    c.polygon([(4, 8), (12, 2), (12, 14)], INK)


def g_next(c):
    c.polygon([(12, 8), (4, 2), (4, 14)], INK)


def g_first(c):
    c.rect(2.5, 2, 4.5, 14, INK)
    c.polygon([(5, 8), (13, 2), (13, 14)], INK)


def g_last(c):
    c.rect(11.5, 2, 13.5, 14, INK)
    c.polygon([(11, 8), (3, 2), (3, 14)], INK)


def g_fit_size(c):
    c.frame(1, 1, 15, 15, INK, PAPER)
    for (tx, ty, d) in ((3, 3, 225), (13, 3, 315), (3, 13, 135), (13, 13, 45)):
        arrow_head(c, (tx, ty), d, 3.5, INK)
    c.line(4.5, 4.5, 11.5, 11.5, INK, 1.2)
    c.line(11.5, 4.5, 4.5, 11.5, INK, 1.2)


def g_fit_width(c):
    c.frame(1, 2, 15, 14, INK, PAPER)
    c.rect(4, 7.3, 12, 8.7, INK)
    arrow_head(c, (2.8, 8), 180, 3.5, INK)
    arrow_head(c, (13.2, 8), 0, 3.5, INK)


def g_rotate(c):
    pts = [(8 + 5.2 * math.cos(math.radians(a)), 9 + 5.2 * math.sin(math.radians(a))) for a in (5, 95, 185, 275)]
    c.polygon(pts, INK)
    inner = [(8 + 3.4 * math.cos(math.radians(a)), 9 + 3.4 * math.sin(math.radians(a))) for a in (5, 95, 185, 275)]
    c.polygon(inner, PAPER)
    c.arc(8, 9, 7.2, 1.4, 200, 300, INK)
    arrow_head(c, (13.5, 2.5), 20, 3.2, INK)


def g_flip(c):
    c.polygon([(7, 2), (7, 14), (1, 14)], INK)
    c.polygon([(9, 2), (9, 14), (15, 14)], INK)
    c.polygon([(10, 5.5), (10, 13), (13.2, 13)], PAPER)
    for y in range(0, 16, 3):
        c.rect(7.5, y, 8.5, y + 1.5, DARK)


def g_turn_right(c):
    c.arc(8, 9.5, 5, 2.3, 150, 360, INK)
    arrow_head(c, (13, 15), 90, 5, INK)


def g_turn_left(c):
    g_turn_right(c)


def g_crop(c):
    c.rect(3, 0.5, 5, 13, INK)
    c.rect(3, 11, 15.5, 13, INK)
    c.rect(0.5, 3, 13, 5, INK)
    c.rect(11, 3, 13, 15.5, INK)


GLYPHS = {
    1: g_home, 2: g_up, 4: g_exit, 5: g_ok, 6: g_cancel, 7: g_new_folder, 10: g_clear,
    11: g_refresh, 14: g_setup, 15: g_zoom, 16: g_folder, 23: g_file, 24: g_selected_file,
    25: g_accepted_file, 26: g_browse, 32: g_open, 33: g_save, 44: g_previous, 45: g_next,
    46: g_first, 47: g_last, 54: g_fit_size, 55: g_fit_width, 56: g_rotate, 58: g_flip,
    59: g_turn_right, 60: g_turn_left, 61: g_crop,
}
MIRRORED = {60}  # drawn as the mirror image of their function's picture


def disabled(v):
    """The disabled image: the drawing at a third of its contrast, a little lighter."""
    return BACK + (v - BACK) * 0.33 + (10 if v < BACK - 20 else 0)


def to_byte(v):
    return max(0, min(255, int(round(v))))


def write_pgm(path, canvas):
    n = SIZE * canvas.scale
    lines = ["P2", "%d %d" % (2 * n, n), "255"]
    for row in canvas.px:
        normal = [to_byte(v) for v in row]
        # Keep the background exact so it stays neutral when shaded.
        normal = [127 if abs(v - 127) <= 1 else v for v in normal]
        dim = [to_byte(disabled(v)) for v in normal]
        dim = [127 if abs(v - 127) <= 1 else v for v in dim]
        lines.append(" ".join("%3d" % v for v in normal + dim))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    entries = []
    for scale in (1, 2):
        for number, draw in sorted(GLYPHS.items()):
            c = Canvas(scale)
            draw(c)
            if number in MIRRORED:
                c = c.mirrored()
            name = "NGLYPHS%d_%03d" % (SIZE * scale, number)
            write_pgm(os.path.join(here, name.lower() + ".pgm"), c)
            entries.append('        <file alias="%s">glyphs/%s.pgm</file>' % (name, name.lower()))
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '    <qresource prefix="/glyphs">']
    qrc += entries
    qrc += ['    </qresource>', '</RCC>']
    with open(os.path.join(here, "..", "glyphs.qrc"), "w") as f:
        f.write("\n".join(qrc) + "\n")


if __name__ == "__main__":
    main()
