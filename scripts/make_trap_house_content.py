#!/usr/bin/env python3
"""Writes the projector's wall canvas and trap-house pictures, all drawn here, into content/Images:
"canvas.jpg" (800 x 600) and "canvas_wide.jpg" (1064 x 600), a shooting ground under a pale sky,
and the ten trap houses: "traphouseleft.png", "traphousecent.png", "traphouseright.png" (a low
concrete house seen from the left, the middle and the right), "bunker.png", "sportingtrap.png",
"rabbittrap.png", and the skeet towers "hitower.png", "lotower.png" (seen from the side) and
"hitowerc.png", "lotowerc.png" (seen from the centre).

Run from anywhere; it is deterministic. The JPEG files are baseline, written by the small encoder
below (flat quantisation, every used symbol an 8-bit code)."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_projector_content import picture, png, write  # noqa: E402

CONCRETE = (176, 172, 160)
SHADE = (120, 116, 108)
DARK = (40, 38, 36)
ROOF = (96, 88, 80)
GREEN = (70, 110, 60)
METAL = (90, 96, 104)
WOOD = (150, 110, 70)


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def quad(points):
    """A convex quadrilateral (clockwise on screen)."""
    def fn(x, y):
        for i in range(4):
            ax, ay = points[i]
            bx, by = points[(i + 1) % 4]
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True
    return fn


def trap_house(side):
    """A low house with its opening; side -1 seen from the left, 0 the middle, 1 the right."""
    w, h = 200, 100
    face = box(30, 30, 170, 95)
    shapes = [(face, CONCRETE), (box(26, 22, 174, 32), ROOF), (box(70, 40, 130, 62), DARK)]
    if side:
        # The side wall the shooter sees, narrowing away.
        x = 170 if side < 0 else 30
        far = x + 24 * (1 if side < 0 else -1)
        pts = [(x, 30), (far, 38), (far, 90), (x, 95)] if side < 0 else [(far, 38), (x, 30), (x, 95), (far, 90)]
        shapes.insert(0, (quad(pts), SHADE))
    return w, h, shapes


def bunker():
    return 240, 60, [(quad([(0, 30), (240, 30), (228, 60), (12, 60)]), SHADE),
                     (box(0, 22, 240, 31), GREEN)] + [(box(20 + 50 * k, 36, 40 + 50 * k, 46), DARK) for k in range(5)]


def sporting(rabbit):
    if rabbit:
        return 160, 70, [(box(10, 30, 150, 68), METAL), (box(20, 20, 140, 30), WOOD), (box(60, 40, 100, 52), DARK)]
    return 120, 120, [(box(20, 70, 100, 118), METAL), (quad([(40, 70), (100, 20), (110, 30), (50, 80)]), WOOD),
                      (box(54, 60, 66, 72), DARK)]


def tower(high, centre):
    w, h = 120, (300 if high else 160)
    body = box(25, 20, 95, h)
    shapes = [(body, CONCRETE), (box(18, 8, 102, 22), ROOF)]
    if centre:
        shapes.append((box(45, 40, 75, 70), DARK))  # the opening faces the middle
    else:
        shapes.append((box(80, 40, 95, 70), DARK))
        shapes.insert(0, (quad([(95, 20), (110, 28), (110, h - 4), (95, h)]), SHADE))
    return w, h, shapes


# ---- baseline JPEG -------------------------------------------------------------------------------

ZIGZAG = sorted(((x, y) for y in range(8) for x in range(8)),
                key=lambda p: (p[0] + p[1], p[1] if (p[0] + p[1]) % 2 else p[0]))
COS = [[math.cos((2 * x + 1) * u * math.pi / 16) * (math.sqrt(0.5) if u == 0 else 1) for x in range(8)]
       for u in range(8)]
QUANT = 6


def dct_block(block):
    """The 8 x 8 block's coefficients in zigzag order, quantised."""
    rows = [[sum(COS[u][x] * block[y][x] for x in range(8)) / 2 for u in range(8)] for y in range(8)]
    coeffs = {}
    for u in range(8):
        for v in range(8):
            coeffs[(u, v)] = sum(COS[v][y] * rows[y][u] for y in range(8)) / 2
    return [int(round(coeffs[p] / QUANT)) for p in ZIGZAG]


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = self.n = 0

    def flush(self):
        while self.n:
            self.put(1, 1)


def category(v):
    return 0 if v == 0 else abs(v).bit_length()


def magnitude(v):
    c = category(v)
    return v if v >= 0 else v + (1 << c) - 1


def jpeg(width, height, pixel):
    planes = [[[0.0] * width for _ in range(height)] for _ in range(3)]
    for y in range(height):
        for x in range(width):
            r, g, b = pixel(x, y)
            planes[0][y][x] = 0.299 * r + 0.587 * g + 0.114 * b - 128
            planes[1][y][x] = -0.168736 * r - 0.331264 * g + 0.5 * b
            planes[2][y][x] = 0.5 * r - 0.418688 * g - 0.081312 * b
    blocks = []  # per MCU, the three components' coefficients
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            mcu = []
            for p in planes:
                block = [[p[min(by + j, height - 1)][min(bx + i, width - 1)] for i in range(8)] for j in range(8)]
                mcu.append(dct_block(block))
            blocks.append(mcu)
    # Every AC symbol used gets an 8-bit code, every DC category a 4-bit one.
    ac_symbols = set()
    for mcu in blocks:
        for coeffs in mcu:
            run = 0
            for v in coeffs[1:]:
                if v == 0:
                    run += 1
                    continue
                while run > 15:
                    ac_symbols.add(0xF0)
                    run -= 16
                ac_symbols.add((run << 4) | category(v))
                run = 0
            ac_symbols.add(0)
    ac = sorted(ac_symbols)
    ac_code = {s: i for i, s in enumerate(ac)}
    bits = Bits()
    previous = [0, 0, 0]
    for mcu in blocks:
        for c, coeffs in enumerate(mcu):
            diff = coeffs[0] - previous[c]
            previous[c] = coeffs[0]
            bits.put(category(diff), 4)
            bits.put(magnitude(diff), category(diff))
            run = 0
            last = max((i for i in range(1, 64) if coeffs[i] != 0), default=0)
            for i in range(1, last + 1):
                v = coeffs[i]
                if v == 0:
                    run += 1
                    continue
                while run > 15:
                    bits.put(ac_code[0xF0], 8)
                    run -= 16
                bits.put(ac_code[(run << 4) | category(v)], 8)
                bits.put(magnitude(v), category(v))
                run = 0
            if last < 63:
                bits.put(ac_code[0], 8)
    bits.flush()

    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    def dht(kind, table, symbols, length):
        counts = [0] * 16
        counts[length - 1] = len(symbols)
        return segment(0xC4, bytes([(kind << 4) | table]) + bytes(counts) + bytes(symbols))

    out = b"\xFF\xD8"
    out += segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += segment(0xDB, bytes([0]) + bytes([QUANT] * 64))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + bytes([1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0]))
    out += dht(0, 0, list(range(12)), 4)
    out += dht(1, 0, ac, 8)
    out += segment(0xDA, bytes([3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0]))
    return out + bytes(bits.out) + b"\xFF\xD9"


def ground(width, height):
    horizon = int(height * 0.62)

    def pixel(x, y):
        if y < horizon:
            t = y / horizon
            return (150 + 70 * t, 185 + 50 * t, 225 + 20 * t)
        # A tree line on the horizon, then the grass darkening towards the shooter.
        ridge = horizon + 14 + 6 * math.sin(x / 37.0) + 4 * math.sin(x / 11.0)
        if y < ridge:
            return (52, 82, 48)
        t = (y - horizon) / (height - horizon)
        return (110 - 40 * t, 150 - 40 * t, 80 - 30 * t)
    return pixel


def main():
    for name, side in (("traphouseleft", -1), ("traphousecent", 0), ("traphouseright", 1)):
        w, h, shapes = trap_house(side)
        write(f"content/Images/{name}.png", png(w, h, picture(w, h, shapes)))
    for name, (w, h, shapes) in (("bunker", bunker()), ("sportingtrap", sporting(False)),
                                 ("rabbittrap", sporting(True)), ("hitower", tower(True, False)),
                                 ("lotower", tower(False, False)), ("hitowerc", tower(True, True)),
                                 ("lotowerc", tower(False, True))):
        write(f"content/Images/{name}.png", png(w, h, picture(w, h, shapes)))
    write("content/Images/canvas.jpg", jpeg(800, 600, ground(800, 600)))
    write("content/Images/canvas_wide.jpg", jpeg(1064, 600, ground(1064, 600)))


if __name__ == "__main__":
    main()
