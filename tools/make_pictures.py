#!/usr/bin/env python3
"""Draws the interface pictures of res/pictures/ (standard library only).

Every picture the program shows on its own surfaces (logo, bars, fader thumbs,
grid-cell icons, note heads, theme backgrounds) is drawn here from simple
shapes, so the files can be rebuilt at any time:

    python3 tools/make_pictures.py [output folder]   (default: res/pictures)
"""

import math
import os
import struct
import sys
import zlib


class Canvas:
    def __init__(self, w, h, rgba=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = [list(rgba) for _ in range(w * h)]

    def put(self, x, y, rgba):
        if 0 <= x < self.w and 0 <= y < self.h:
            a = rgba[3] / 255.0
            p = self.px[y * self.w + x]
            for i in range(3):
                p[i] = int(round(rgba[i] * a + p[i] * (1 - a)))
            p[3] = max(p[3], rgba[3])

    def rect(self, x0, y0, x1, y1, rgba):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.put(x, y, rgba)

    def outline(self, x0, y0, x1, y1, rgba, t=1):
        self.rect(x0, y0, x1, y0 + t, rgba)
        self.rect(x0, y1 - t, x1, y1, rgba)
        self.rect(x0, y0, x0 + t, y1, rgba)
        self.rect(x1 - t, y0, x1, y1, rgba)

    def vgradient(self, top, bottom, x0=0, y0=0, x1=None, y1=None):
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        for y in range(y0, y1):
            f = (y - y0) / max(1, y1 - y0 - 1)
            c = [int(top[i] + (bottom[i] - top[i]) * f) for i in range(4)]
            for x in range(x0, x1):
                self.put(x, y, c)

    def hgradient(self, left, right):
        for x in range(self.w):
            f = x / max(1, self.w - 1)
            c = [int(left[i] + (right[i] - left[i]) * f) for i in range(4)]
            for y in range(self.h):
                self.put(x, y, c)

    def ellipse(self, cx, cy, rx, ry, rgba):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
                if d <= 1.0:
                    self.put(x, y, rgba)

    def glow(self, cx, cy, r, rgb, strength):
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r) + 1)):
                d = math.hypot(x - cx, y - cy) / r
                if d < 1.0:
                    self.put(x, y, (*rgb, int(strength * (1 - d) ** 2)))

    def triangle(self, pts, rgba):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    self.put(x, y, rgba)

    def text(self, s, x, y, scale, color_at):
        for ch in s:
            rows = FONT[ch]
            for ry, row in enumerate(rows):
                for rx, bit in enumerate(row):
                    if bit == "#":
                        for dy in range(scale):
                            for dx in range(scale):
                                px, py = x + rx * scale + dx, y + ry * scale + dy
                                self.put(px, py, color_at(px, py))
            x += (len(rows[0]) + 1) * scale

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                raw.extend(bytes(self.px[y * self.w + x]))
        chunk = lambda tag, data: (struct.pack(">I", len(data)) + tag + data +
                                   struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def inside(pts, x, y):
    sign = None
    for i in range(3):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % 3]
        c = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0)
        if c != 0:
            if sign is None:
                sign = c > 0
            elif sign != (c > 0):
                return False
    return True


# A 5 x 7 pixel font with the letters the pictures spell.
FONT = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}

ORANGE = (255, 150, 30, 255)
DARK = (22, 24, 32, 255)
CLEAR = (0, 0, 0, 0)


def logo(w, h, word, scale):
    c = Canvas(w, h, DARK)
    c.vgradient((34, 36, 52, 255), (14, 14, 20, 255))
    tw = len(word) * 6 * scale - scale
    x0, y0 = (w - tw) // 2, (h - 7 * scale) // 2
    c.glow(w / 2, h / 2, w / 2, (255, 140, 20), 60)
    c.text(word, x0, y0, scale,
           lambda px, py: (255, int(200 - 110 * (py - y0) / (7 * scale)), 40, 255))
    return c


def bar(w, h, top, bottom, line):
    c = Canvas(w, h)
    c.vgradient(top, bottom)
    c.rect(0, 0, w, 1, line)
    return c


def thumb(w, h, face, edge):
    c = Canvas(w, h, CLEAR)
    c.vgradient(tuple(min(255, v + 40) for v in face[:3]) + (255,), face, 1, 1, w - 1, h - 1)
    c.outline(0, 0, w, h, edge)
    c.rect(3, h // 2, w - 3, h // 2 + 1, edge)
    return c


def note_picture(pitch):
    # A note head on a five-line staff piece; the head climbs one step for
    # every white key above E2 (pitch 40), black keys share the step below.
    c = Canvas(16, 72, CLEAR)
    steps = {0: 0, 1: 0, 2: 1, 3: 1, 4: 2, 5: 3, 6: 3, 7: 4, 8: 4, 9: 5, 10: 5, 11: 6}
    octave, rest = divmod(pitch - 40 + 4, 12)  # from C below pitch 40
    step = octave * 7 + steps[rest] - 2
    y = 68 - step * 3
    c.ellipse(8, y, 4.5, 3.2, (20, 20, 20, 255))
    c.rect(12, y - 18, 13, y, (20, 20, 20, 255))
    if rest in (1, 3, 6, 8, 10):
        c.rect(1, y - 1, 4, y, (20, 20, 20, 255))  # sharp sign stroke
        c.rect(2, y - 3, 3, y + 2, (20, 20, 20, 255))
    return c


def staff(w, h, barline):
    c = Canvas(w, h, (250, 248, 240, 255))
    for i in range(5):
        c.rect(0, 18 + i * 6, w, 19 + i * 6, (40, 40, 40, 255))
    if barline:
        c.rect(w - 2, 18, w - 1, 43, (40, 40, 40, 255))
    return c


THEMES = [
    ((10, 20, 60), (0, 0, 10), (70, 120, 255)), ((60, 10, 20), (10, 0, 0), (255, 80, 60)),
    ((10, 50, 20), (0, 8, 0), (90, 230, 110)), ((50, 10, 60), (5, 0, 10), (200, 90, 255)),
    ((60, 40, 0), (10, 5, 0), (255, 190, 40)), ((0, 45, 55), (0, 5, 10), (40, 220, 230)),
    ((30, 30, 30), (0, 0, 0), (200, 200, 200)), ((70, 20, 45), (10, 0, 5), (255, 110, 180)),
    ((15, 25, 45), (30, 5, 30), (120, 160, 255)), ((40, 60, 10), (5, 10, 0), (200, 240, 60)),
    ((20, 20, 70), (50, 0, 30), (255, 120, 200)), ((0, 30, 30), (0, 0, 20), (60, 255, 180)),
    ((70, 30, 0), (20, 0, 20), (255, 140, 60)), ((10, 10, 40), (0, 0, 0), (255, 255, 255)),
    ((40, 0, 0), (0, 0, 30), (255, 60, 60)), ((0, 40, 70), (0, 10, 20), (110, 200, 255)),
    ((45, 35, 25), (10, 8, 5), (230, 200, 150)), ((20, 50, 40), (0, 10, 20), (140, 255, 220)),
    ((55, 0, 55), (0, 0, 25), (255, 80, 255)), ((25, 40, 60), (60, 30, 10), (255, 200, 120)),
    ((5, 5, 25), (25, 5, 5), (255, 170, 60)), ((12, 14, 30), (2, 2, 6), (255, 150, 30)),
]


def theme_background(i):
    top, bottom, accent = THEMES[i]
    w, h = 640, 360
    c = Canvas(w, h)
    c.vgradient(top + (255,), bottom + (255,))
    # A few soft stage lights, placed differently for every theme.
    for k in range(4):
        cx = (i * 97 + k * 173) % w
        cy = (i * 53 + k * 89) % (h // 2) + h // 4
        c.glow(cx, cy, 90 + 25 * k, accent, 70 - 12 * k)
    c.rect(0, h - 6, w, h - 5, accent + (90,))
    return c


def envelope(open_, color):
    c = Canvas(24, 18, CLEAR)
    c.rect(1, 4, 23, 17, (235, 235, 235, 255))
    c.outline(1, 4, 23, 17, color)
    if open_:
        c.triangle([(1, 4), (23, 4), (12, 0)], (235, 235, 235, 255))
    c.triangle([(1, 4), (23, 4), (12, 11)], color)
    return c


def pictures():
    out = {}
    out["bottombar.png"] = bar(1024, 40, (48, 52, 66, 255), (18, 18, 24, 255), (90, 100, 130, 255))
    out["logo.png"] = logo(320, 110, "ZAVORA", 7)
    out["SmallLogo.png"] = logo(96, 36, "ZV", 3)
    mbkv = Canvas(20, 200)
    mbkv.hgradient((26, 28, 36, 255), (44, 48, 60, 255))
    out["mbkv.png"] = mbkv
    out["mbkh.png"] = bar(200, 20, (44, 48, 60, 255), (20, 22, 28, 255), (70, 76, 96, 255))
    out["slider1.png"] = thumb(30, 14, (150, 150, 160, 255), (60, 60, 70, 255))
    out["slider2.png"] = thumb(30, 14, (80, 140, 240, 255), (20, 50, 120, 255))
    out["secondtrack_on.png"] = thumb(30, 14, (70, 200, 90, 255), (20, 90, 30, 255))
    out["secondtrack_off.png"] = thumb(30, 14, (110, 110, 110, 255), (50, 50, 50, 255))

    mx = Canvas(16, 16, CLEAR)
    mx.outline(1, 1, 15, 15, (230, 230, 230, 255))
    mx.rect(1, 1, 15, 3, (230, 230, 230, 255))
    out["maximized.png"] = mx
    wn = Canvas(16, 16, CLEAR)
    wn.outline(4, 1, 15, 11, (230, 230, 230, 255))
    wn.outline(1, 5, 12, 15, (230, 230, 230, 255))
    wn.rect(1, 5, 12, 7, (230, 230, 230, 255))
    out["windowed.png"] = wn

    kar = Canvas(16, 16, CLEAR)  # a microphone
    kar.ellipse(8, 5, 4, 4.5, (240, 170, 40, 255))
    kar.rect(7, 9, 9, 15, (200, 200, 210, 255))
    out["kar.png"] = kar
    nokar = Canvas(16, 16, CLEAR)  # a plain note
    nokar.ellipse(6, 12, 3.5, 2.6, (170, 190, 230, 255))
    nokar.rect(9, 2, 10, 12, (170, 190, 230, 255))
    nokar.rect(9, 2, 14, 4, (170, 190, 230, 255))
    out["Nokar.png"] = nokar
    ytb = Canvas(16, 16, CLEAR)  # a play button
    ytb.rect(1, 3, 15, 13, (220, 30, 30, 255))
    ytb.triangle([(6, 5), (6, 11), (11, 8)], (255, 255, 255, 255))
    out["ytb.png"] = ytb

    badge = Canvas(12, 12, CLEAR)
    badge.ellipse(6, 6, 5.5, 5.5, (230, 40, 40, 255))
    badge.rect(5, 3, 7, 7, (255, 255, 255, 255))
    badge.rect(5, 8, 7, 10, (255, 255, 255, 255))
    out["notify2.png"] = badge
    out["notify3.png"] = envelope(True, (130, 130, 130, 255))
    out["notify4.png"] = envelope(False, (240, 140, 20, 255))

    out["shpent_1.png"] = staff(32, 60, False)
    out["shpent_2.png"] = staff(32, 60, True)
    for p in range(40, 77):
        out["note%d.png" % p] = note_picture(p)
    for i in range(22):
        out["wfs%d.png" % i] = theme_background(i)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "res", "pictures")
    os.makedirs(folder, exist_ok=True)
    for name, canvas in sorted(pictures().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
