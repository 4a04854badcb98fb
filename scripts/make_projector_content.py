#!/usr/bin/env python3
"""Writes the projected scene's pictures, all drawn here: the corner logo bitmap
frontend/projector/win/projector_logo.bmp (resource 325, 52 x 64, 24-bit), and in content/Images
"brandlogo.png" (the bottom-left corner), "vklogo.png" and the wide "vkshow.png" (the idle
screen). Each shows an orange clay crossed by a white aiming ring on a transparent ground.

Run from anywhere; it is deterministic."""
import math
import os
import struct
import zlib

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CLAY = (240, 128, 32)
RING = (255, 255, 255)


def coverage(fn, x, y):
    """Share (0 to 1) of pixel (x, y) inside the shape fn, 4 x 4 samples."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            if fn(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                hits += 1
    return hits / 16


def emblem(cx, cy, r):
    """The clay (a disc) and the aiming ring (an annulus with a cross) around (cx, cy)."""

    def clay(x, y):
        return (x - cx) ** 2 + ((y - cy) * 1.6) ** 2 <= (r * 0.55) ** 2

    def ring(x, y):
        d = math.hypot(x - cx, y - cy)
        if r * 0.82 <= d <= r * 0.94:
            return True
        return (abs(x - cx) <= r * 0.04 or abs(y - cy) <= r * 0.04) and r * 0.62 <= d <= r
    return clay, ring


def picture(width, height, shapes):
    """RGBA rows: each shape (fn, colour) painted over a transparent ground."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            px = [0, 0, 0, 0]
            for fn, colour in shapes:
                a = coverage(fn, x, y)
                if a > 0:
                    for i in range(3):
                        px[i] = round(px[i] * (1 - a) + colour[i] * a)
                    px[3] = max(px[3], round(255 * a))
            row += bytes(px)
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bmp24(width, height, rows, ground):
    """A bottom-up 24-bit bitmap of RGBA rows laid on the ground colour."""
    stride = (width * 3 + 3) // 4 * 4
    body = b""
    for r in reversed(rows):
        line = bytearray()
        for x in range(width):
            red, green, blue, a = r[4 * x:4 * x + 4]
            mix = [round(c * a / 255 + g * (255 - a) / 255) for c, g in zip((red, green, blue), ground)]
            line += bytes((mix[2], mix[1], mix[0]))
        body += bytes(line) + bytes(stride - len(line))
    head = b"BM" + struct.pack("<IHHI", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return head + info + body


def bars(x0, y0, x1, y1):
    """Three slanted bars, the wordmark's stand-in beside the emblem."""
    def fn(x, y):
        if not (y0 <= y <= y1):
            return False
        for k in range(3):
            left = x0 + k * (x1 - x0) / 3 + (y1 - y) * 0.3
            if left <= x <= left + (x1 - x0) / 5:
                return True
        return False
    return fn


def write(path, data):
    full = os.path.join(TOP, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def main():
    clay, ring = emblem(26, 30, 24)
    write("frontend/projector/win/projector_logo.bmp",
          bmp24(52, 64, picture(52, 64, [(clay, CLAY), (ring, RING), (bars(8, 56, 44, 62), RING)]), (128, 128, 128)))
    clay, ring = emblem(20, 20, 18)
    write("content/Images/brandlogo.png", png(120, 40, picture(120, 40, [(clay, CLAY), (ring, RING),
                                                                        (bars(46, 10, 116, 30), CLAY)])))
    clay, ring = emblem(125, 125, 110)
    write("content/Images/vklogo.png", png(250, 250, picture(250, 250, [(clay, CLAY), (ring, RING)])))
    clay, ring = emblem(125, 125, 110)
    write("content/Images/vkshow.png", png(480, 250, picture(480, 250, [(clay, CLAY), (ring, RING),
                                                                       (bars(260, 80, 460, 170), CLAY)])))


if __name__ == "__main__":
    main()
