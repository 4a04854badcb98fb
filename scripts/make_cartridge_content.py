#!/usr/bin/env python3
"""Writes the cartridge view's pictures: the standard head-stamp picture content/Karn.BMP (8-bit
grey: a six-pointed star in a ring, white where the stamp is raised; installed beside Trajex.dll)
and ballistics/win/tests/data/Background.bmp, the plain backdrop the view tests draw over.

Run from anywhere; it is deterministic."""
import math
import os
import struct

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def bmp(width, height, bits, rows, palette=b""):
    """A bottom-up BITMAPINFOHEADER file; rows are given top first as bytes."""
    stride = (width * bits + 31) // 32 * 4
    body = b"".join(r + bytes(stride - len(r)) for r in reversed(rows))
    colours = len(palette) // 4
    offset = 14 + 40 + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(body), 2835, 2835, colours, 0)
    return head + info + palette + body


def star_value(x, y, size):
    """Coverage (0-255) of the emblem at pixel (x, y) of a size x size square, 4x4 samples."""
    total = 0
    for sy in range(4):
        for sx in range(4):
            px = (x + (sx + 0.5) / 4) / size * 2 - 1
            py = (y + (sy + 0.5) / 4) / size * 2 - 1
            r = math.hypot(px, py)
            a = math.atan2(py, px)
            ring = 0.8 <= r <= 0.95
            # A six-pointed star: the radius of its outline swings between 0.35 and 0.72.
            edge = 0.35 + 0.37 * abs(math.cos(3 * a)) ** 3
            total += ring or r <= edge
    return total * 255 // 16


def karn():
    size = 64
    grey = b"".join(struct.pack("<BBBB", v, v, v, 0) for v in range(256))
    rows = [bytes(star_value(x, y, size) for x in range(size)) for y in range(size)]
    return bmp(size, size, 8, rows, grey)


def background():
    width, height = 64, 48
    pixel = bytes((110, 70, 40))  # blue, green, red: a plain slate blue
    return bmp(width, height, 24, [pixel * width for _ in range(height)])


def main():
    for path, data in (("content/Karn.BMP", karn()), ("ballistics/win/tests/data/Background.bmp", background())):
        full = os.path.join(TOP, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
