#!/usr/bin/env python3
"""Draws the firmware upgrade dialog's picture: a circuit board with its chip and an arrow
bringing the new firmware in. Run from the repository's top:

    scripts/make-firmware-image.py

Writes content/Images/firmware.png (112 x 96)."""
import struct
import zlib

W, H = 112, 96


def main():
    img = [[(240, 240, 240, 255) for _ in range(W)] for _ in range(H)]

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c

    def box(x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                put(x, y, c)

    # The board: green with a darker edge and copper tracks.
    box(6, 34, 106, 90, (30, 110, 60, 255))
    for x in range(6, 106):
        put(x, 34, (20, 70, 40, 255))
        put(x, 89, (20, 70, 40, 255))
    for y in range(34, 90):
        put(6, y, (20, 70, 40, 255))
        put(105, y, (20, 70, 40, 255))
    for y in (46, 58, 70, 82):
        box(12, y, 100, y + 2, (190, 140, 60, 255))
    # The chip: black with its pins.
    box(38, 48, 76, 78, (30, 30, 30, 255))
    for x in range(41, 74, 5):
        box(x, 44, x + 2, 48, (200, 200, 200, 255))
        box(x, 78, x + 2, 82, (200, 200, 200, 255))
    # The arrow from above: the new firmware going into the chip.
    blue = (50, 110, 200, 255)
    box(52, 4, 62, 26, blue)
    for i in range(12):
        box(45 + i, 26 + i, 69 - i, 27 + i, blue)

    raw = b"".join(b"\x00" + bytes(v for px in line for v in px) for line in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open("content/Images/firmware.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
