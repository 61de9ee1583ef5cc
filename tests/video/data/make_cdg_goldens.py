#!/usr/bin/env python3
"""Writes the expected CD+G canvases of the 40-packet golden fixture.

The pictures are worked out here by hand from what each packet does (the
fixture itself is written by the test, packet for packet as listed below), so
the goldens never come from a run of the decoder.

Fixture (packet: action), colour entries after packet 0:
  0 load 0-7: 0 black, 1 red, 2 green, 3 blue, 4 yellow, 5 cyan, 6 magenta, 7 grey 0x888
  1 other command          2 Memory Preset grey (7)
  3 tile 0=red/1=yellow at tile row 2, column 3, rows alternately 111000 / 000111
  4 tile at tile row 18 (off the plane)   5 Memory Preset blue with repeat 1 (skipped)
  6 solid blue tile at tile row 17, column 49
  7-9 other commands       10 XOR tile on row 2, column 3: colour1 5 for rows 0-5, nothing for 6-11
  11-14 other commands     -- t = 50 ms: 15 packets
  15 Scroll Copy without shift, offsets H 2, V 3
  16 solid green tile at row 0, column 0
  17 load 0-7 again with entry 2 white
  18 solid tile of entry 2 at row 1, column 1 (now white)
  19 solid blue tile at row 5, column 49 (partly right of the canvas)
  20-29 other commands     -- t = 100 ms: 30 packets
  30 Scroll Preset left    31-39 other commands
The test draws a 40 x 24 logo of colour (128, 64, 32) at the canvas's corner.
Canvas point of plane (r, c) = (c + H, r + V + 16).
"""
import os
import struct
import zlib

W, H = 300, 248
BLACK, RED, GREEN, BLUE = (0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)
YELLOW, WHITE, GREY, LOGO = (255, 255, 0), (255, 255, 255), (136, 136, 136), (128, 64, 32)


def blank():
    img = [[BLACK] * W for _ in range(H)]
    fill(img, 0, 0, 40, 24, LOGO)
    return img


def fill(img, x, y, w, h, colour):
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if 0 <= xx < W and 0 <= yy < H:
                img[yy][xx] = colour


def at_50(img):
    fill(img, 0, 16, 300, 216, GREY)                # Memory Preset, no offsets
    # tile row 2 (plane rows 24-35), column 3 (plane columns 18-23); after the
    # XOR tile rows 0-5 have red and yellow swapped (1 ^ 5 = 4, 4 ^ 5 = 1)
    for i in range(12):
        left, right = (YELLOW, RED) if i % 2 == 0 else (RED, YELLOW)
        if i < 6:
            left, right = right, left
        fill(img, 18, 40 + i, 3, 1, left)
        fill(img, 21, 40 + i, 3, 1, right)
    fill(img, 294, 204 + 16, 6, 12, BLUE)           # tile row 17, column 49
    return img


def at_100(img):
    at_50(img)
    fill(img, 0 + 2, 0 + 3 + 16, 6, 12, GREEN)      # offsets 2 and 3
    fill(img, 6 + 2, 12 + 3 + 16, 6, 12, WHITE)
    fill(img, 294 + 2, 60 + 3 + 16, 6, 12, BLUE)    # columns 300-301 fall off
    return img


def write_png(path, img):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in img)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


here = os.path.dirname(os.path.abspath(__file__))
write_png(os.path.join(here, "cdg_golden_0ms.png"), blank())
write_png(os.path.join(here, "cdg_golden_50ms.png"), at_50(blank()))
write_png(os.path.join(here, "cdg_golden_100ms.png"), at_100(blank()))
