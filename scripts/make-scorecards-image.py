#!/usr/bin/env python3
"""Draws the shooter dialog's online score-card picture: a score card with its rows of hits and
misses in front of a cloud. Run from the repository's top:

    scripts/make-scorecards-image.py

Writes content/Images/ScoreCards.png (120 x 48)."""
import struct
import zlib

W, H = 120, 48


def main():
    img = [[(236, 240, 244, 255) for _ in range(W)] for _ in range(H)]

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c

    # The cloud: three discs in the service's blue.
    blue = (70, 130, 200, 255)
    for cx, cy, r in ((78, 26, 14), (96, 20, 16), (108, 30, 10), (90, 32, 12)):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    put(x, y, blue)
    # The card: white with a dark edge, five rows of five marks (green hit, red miss).
    for y in range(6, 42):
        for x in range(8, 62):
            edge = y in (6, 41) or x in (8, 61)
            put(x, y, (40, 40, 40, 255) if edge else (255, 255, 255, 255))
    for row in range(5):
        for col in range(5):
            hit = (row * 7 + col * 3) % 5 != 0
            c = (40, 160, 60, 255) if hit else (200, 40, 40, 255)
            for y in range(10 + row * 6, 14 + row * 6):
                for x in range(14 + col * 9, 20 + col * 9):
                    put(x, y, c)

    raw = b"".join(b"\x00" + bytes(v for px in line for v in px) for line in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open("content/Images/ScoreCards.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
