#!/usr/bin/env python3
"""Draws the wall page's lettering size pictures: a letter A small, medium and large, each plain
and highlighted (on a light yellow ground with a frame) for the chosen size. Run from the
repository's top:

    scripts/make-wall-text-images.py

Writes content/Images/cdwalltext{small,medium,large}[highlight].png (24 x 24 pixels)."""
import struct
import zlib

SIZE = 24
LETTER = (40, 40, 40, 255)
GROUND = (255, 244, 170, 255)
FRAME = (230, 185, 0, 255)


def png(path, img):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def line(img, x0, y0, x1, y1, width):
    steps = max(abs(x1 - x0), abs(y1 - y0)) * 4 + 1
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        for dx in range(width):
            for dy in range(width):
                px, py = int(round(x)) + dx, int(round(y)) + dy
                if 0 <= px < SIZE and 0 <= py < SIZE:
                    img[py][px] = LETTER


def picture(height, highlight):
    img = [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]
    if highlight:
        for y in range(SIZE):
            for x in range(SIZE):
                edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
                img[y][x] = FRAME if edge else GROUND
    width = max(1, height // 7)
    top = (SIZE - height) // 2
    bottom = top + height - width
    half = height * 2 // 5
    centre = SIZE // 2
    line(img, centre - half, bottom, centre, top, width)
    line(img, centre, top, centre + half, bottom, width)
    bar = top + height * 3 // 5
    line(img, centre - half // 2, bar, centre + half // 2, bar, width)
    return img


for name, height in (("small", 9), ("medium", 14), ("large", 20)):
    for highlight in (False, True):
        suffix = "highlight" if highlight else ""
        png("content/Images/cdwalltext%s%s.png" % (name, suffix), picture(height, highlight))
