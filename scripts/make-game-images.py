#!/usr/bin/env python3
"""Draws the game targets' pictures: every kind's frames (silhouettes on transparency: animals
run, birds beat their wings) and the fall pictures shown after a hit. The kinds, their frame
counts and their aim points are those of frontend/sessions/game_kinds.cpp. Run from the
repository's top:

    scripts/make-game-images.py

Writes content/Images/Game/<kind>.png (one frame) or <kind>_<n>.png (frames from 1)."""
import math
import os
import re
import struct
import zlib

WIDTH = 128
KINDS_SOURCE = "frontend/sessions/game_kinds.cpp"
OUT = "content/Images/Game"


def kinds():
    """(image, frames, width in metres, aim x, aim y, fall) of every row of the kinds table."""
    row = re.compile(r'\{\d+,\s*L"(\w+)",\s*(\d+),\s*([\d.]+)f,\s*([\d.]+)f,\s*([\d.]+)f,\s*([\d.]+)f,\s*'
                     r'(nullptr|L"(\w+)")')
    with open(KINDS_SOURCE, encoding="utf-8") as f:
        for m in row.finditer(f.read()):
            yield m.group(1), int(m.group(2)), float(m.group(4)), float(m.group(5)), float(m.group(6)), m.group(8)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def ellipse(self, cx, cy, rx, ry, c, turn=0.0):
        r = int(max(rx, ry)) + 2
        cos, sin = math.cos(turn), math.sin(turn)
        for y in range(int(cy) - r, int(cy) + r + 1):
            for x in range(int(cx) - r, int(cx) + r + 1):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u, v = dx * cos + dy * sin, -dx * sin + dy * cos
                if rx > 0 and ry > 0 and (u / rx) ** 2 + (v / ry) ** 2 <= 1:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, width, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, width / 2, c)

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for (xa, ya), (xb, yb) in zip(points, points[1:] + points[:1]):
                if (ya > yc) != (yb > yc):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a - 0.5)), int(b - 0.5) + 1):
                    self.put(x, y, c)

    def mirrored(self):
        out = Canvas(self.w, self.h)
        out.px = [list(reversed(r)) for r in self.px]
        return out

    def png(self, path):
        raw = b"".join(b"\x00" + b"".join(struct.pack("BBBB", *p) for p in r) for r in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


BROWN = (110, 78, 48, 255)
DARK = (60, 44, 30, 255)
GREY = (120, 120, 116, 255)
GREEN = (40, 90, 60, 255)
RED = (170, 40, 30, 255)
WHITE = (235, 235, 230, 255)

FAMILY = [("rabbit", "hare"), ("boar", "boar"), ("deer", "deer"), ("rat", "hare"), ("squirrel", "hare"),
          ("multibird", "flock"), ("duck", "bird"), ("teal", "bird"), ("pigeon", "bird"), ("pheasant", "bird"),
          ("grouse", "bird"), ("nato11", "figure"), ("lollipop", "lollipop")]


def family(image):
    for stem, name in FAMILY:
        if stem in image:
            return name
    return "bird"


def quadruped(c, ax, ay, s, phase, kind):
    """A running animal facing right, centred on the aim point; s pixels a unit of its size."""
    colour = {"boar": DARK, "deer": BROWN, "hare": GREY}[kind]
    body = (0.36 * s, 0.15 * s) if kind != "hare" else (0.3 * s, 0.14 * s)
    c.ellipse(ax, ay, body[0], body[1], colour)
    swing = math.sin(phase) * 0.12 * s
    leg = 0.26 * s if kind == "deer" else 0.16 * s
    for dx, sign in ((-0.22 * s, 1), (-0.12 * s, -1), (0.14 * s, 1), (0.24 * s, -1)):
        c.line(ax + dx, ay + 0.05 * s, ax + dx + sign * swing, ay + body[1] + leg, 0.05 * s, colour)
    hx, hy = ax + body[0] * 1.05, ay - body[1] * (1.4 if kind == "deer" else 0.7)
    c.line(ax + body[0] * 0.6, ay - body[1] * 0.3, hx, hy, 0.12 * s, colour)
    c.ellipse(hx + 0.05 * s, hy, 0.12 * s, 0.08 * s, colour)
    if kind == "hare":
        for lean in (-0.35, -0.15):
            c.ellipse(hx - 0.03 * s, hy - 0.16 * s, 0.03 * s, 0.13 * s, colour, lean)
    if kind == "deer":
        for lean in (-0.4, 0.2):
            c.line(hx, hy - 0.06 * s, hx + lean * 0.25 * s, hy - 0.3 * s, 0.03 * s, DARK)
    if kind == "boar":
        c.line(hx + 0.14 * s, hy + 0.02 * s, hx + 0.18 * s, hy - 0.05 * s, 0.025 * s, WHITE)
    c.ellipse(ax - body[0], ay - body[1] * 0.5, 0.05 * s, 0.05 * s, WHITE if kind == "hare" else colour)


def bird(c, ax, ay, s, phase, colour=BROWN):
    """A flying bird facing right: wings from up to down over the frames."""
    c.ellipse(ax, ay, 0.3 * s, 0.11 * s, colour)
    c.ellipse(ax + 0.32 * s, ay - 0.06 * s, 0.09 * s, 0.08 * s, colour)
    c.polygon([(ax + 0.4 * s, ay - 0.07 * s), (ax + 0.5 * s, ay - 0.04 * s), (ax + 0.4 * s, ay - 0.02 * s)], DARK)
    c.polygon([(ax - 0.25 * s, ay - 0.03 * s), (ax - 0.55 * s, ay - 0.08 * s), (ax - 0.55 * s, ay + 0.06 * s),
               (ax - 0.25 * s, ay + 0.05 * s)], colour)
    tip = math.cos(phase) * 0.45 * s
    c.polygon([(ax - 0.12 * s, ay - 0.02 * s), (ax + 0.12 * s, ay - 0.02 * s), (ax - 0.05 * s, ay - tip)], DARK)


def figure(c, ax, ay, s):
    c.ellipse(ax, ay - 0.3 * s, 0.14 * s, 0.17 * s, GREEN)
    c.polygon([(ax - 0.45 * s, ay + 0.6 * s), (ax - 0.35 * s, ay - 0.05 * s), (ax + 0.35 * s, ay - 0.05 * s),
               (ax + 0.45 * s, ay + 0.6 * s)], GREEN)


def draw(image, frames, cx, hx, hy, frame):
    height = max(32, min(256, round(WIDTH * 2 * hy / cx)))
    c = Canvas(WIDTH, height)
    scale = WIDTH / cx  # pixels a metre
    ax, ay = hx * scale, height - hy * scale
    s = min(WIDTH, height * 1.6) * 0.9
    phase = 2 * math.pi * (frame - 1) / max(frames, 1)
    kind = family(image)
    if kind in ("hare", "boar", "deer"):
        quadruped(c, ax, ay, s * 0.95, phase, kind)
    elif kind == "flock":
        for k, (dx, dy) in enumerate(((-0.3, -0.15), (0.05, 0.1), (0.3, -0.1))):
            bird(c, ax + dx * s, ay + dy * s, s * 0.35, phase + k)
    elif kind == "figure":
        figure(c, ax, ay, s * 0.8)
    elif kind == "lollipop":
        c.line(ax, ay, ax, height, 0.03 * s, DARK)
        c.ellipse(ax, ay, 0.22 * s, 0.22 * s, RED)
        c.ellipse(ax, ay, 0.08 * s, 0.08 * s, WHITE)
    else:
        bird(c, ax, ay, s * 0.9, phase, GREY if "pigeon" in image else BROWN)
    return c.mirrored() if image.endswith("rl") else c


def fall(name):
    """A hit bird tumbling: wings folded, head down."""
    c = Canvas(WIDTH, WIDTH // 2)
    bird(c, WIDTH / 2, WIDTH / 4, WIDTH * 0.55, math.pi / 2, GREY)
    c.line(WIDTH * 0.3, WIDTH * 0.1, WIDTH * 0.7, WIDTH * 0.4, 3, RED)
    return c


def main():
    os.makedirs(OUT, exist_ok=True)
    falls = set()
    for image, frames, cx, hx, hy, fall_name in kinds():
        for frame in range(1, frames + 1):
            name = f"{image}.png" if frames == 1 else f"{image}_{frame}.png"
            draw(image, frames, cx, hx, hy, frame).png(os.path.join(OUT, name))
        if fall_name:
            falls.add(fall_name)
    for name in sorted(falls):
        fall(name).png(os.path.join(OUT, name + ".png"))


if __name__ == "__main__":
    main()
