#!/usr/bin/env python3
"""Draws the course designer's tool pictures: trap, stand, fence, hill, tree, wall, game point and
the measuring tool, each plain (on the panel's grey) and highlighted (light yellow ground, gold
frame) while the tool is in use. Run from the repository's top:

    scripts/make-designer-tool-images.py

Writes content/Images/cd{trap,stand,fence,hill,tree,wall,game,measure}[highlight].png (40 x 40)."""
import math
import struct
import zlib

SIZE = 40
PANEL = (240, 240, 240, 255)
GROUND = (255, 244, 170, 255)
FRAME = (230, 185, 0, 255)
EDGE = (160, 160, 160, 255)


def png(path, img):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in img)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def put(img, x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = colour


def rect(img, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, colour)


def line(img, x0, y0, x1, y1, colour, width=2):
    steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        for dx in range(width):
            for dy in range(width):
                put(img, int(round(x)) + dx, int(round(y)) + dy, colour)


def disc(img, cx, cy, r, colour):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                put(img, x, y, colour)


def trap(img):
    rect(img, 12, 22, 27, 33, (200, 30, 30, 255))
    line(img, 20, 22, 20, 6, (255, 106, 0, 255))
    line(img, 20, 6, 15, 11, (255, 106, 0, 255))
    line(img, 20, 6, 25, 11, (255, 106, 0, 255))


def stand(img):
    rect(img, 13, 13, 26, 26, (30, 60, 200, 255))
    rect(img, 17, 17, 22, 22, (255, 255, 255, 255))


def fence(img):
    brown = (130, 80, 30, 255)
    for x in (8, 19, 30):
        rect(img, x, 10, x + 2, 32, brown)
    line(img, 6, 15, 34, 15, brown)
    line(img, 6, 25, 34, 25, brown)


def hill(img):
    green = (40, 110, 40, 255)
    for x in range(4, 36):
        top = int(30 - 18 * math.sin(math.pi * (x - 4) / 31))
        for y in range(top, 33):
            put(img, x, y, green)


def tree(img):
    rect(img, 18, 24, 21, 34, (110, 70, 30, 255))
    disc(img, 20, 16, 11, (30, 150, 40, 255))


def wall(img):
    yellow = (220, 190, 30, 255)
    mortar = (150, 120, 20, 255)
    rect(img, 5, 12, 34, 28, yellow)
    for y in (12, 20, 28):
        line(img, 5, y, 34, y, mortar, 1)
    for x in (5, 15, 25, 34):
        line(img, x, 12, x, 20, mortar, 1)
    for x in (10, 20, 30):
        line(img, x, 20, x, 28, mortar, 1)


def game(img):
    brown = (120, 80, 40, 255)
    disc(img, 20, 22, 8, brown)
    disc(img, 28, 14, 4, brown)
    line(img, 12, 22, 5, 18, brown, 3)
    line(img, 30, 13, 35, 14, (230, 150, 20, 255))


def measure(img):
    dark = (50, 50, 50, 255)
    line(img, 6, 30, 34, 10, dark)
    for i in range(6):
        x = 6 + i * 28 / 5
        y = 30 - i * 20 / 5
        line(img, x, y, x + 3, y + 4, dark, 1)
    disc(img, 6, 30, 3, (200, 30, 30, 255))
    disc(img, 34, 10, 3, (200, 30, 30, 255))


TOOLS = {"trap": trap, "stand": stand, "fence": fence, "hill": hill, "tree": tree, "wall": wall, "game": game,
         "measure": measure}


def picture(draw, highlight):
    ground = GROUND if highlight else PANEL
    frame = FRAME if highlight else EDGE
    img = [[ground for _ in range(SIZE)] for _ in range(SIZE)]
    for i in range(SIZE):
        for p in ((i, 0), (i, SIZE - 1), (0, i), (SIZE - 1, i)):
            img[p[1]][p[0]] = frame
    draw(img)
    return img


if __name__ == "__main__":
    for name, draw in TOOLS.items():
        png("content/Images/cd%s.png" % name, picture(draw, False))
        png("content/Images/cd%shighlight.png" % name, picture(draw, True))
