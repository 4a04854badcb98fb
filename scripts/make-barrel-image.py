#!/usr/bin/env python3
"""Draws the muzzle alignment dialog's picture: a shotgun's barrel seen from the shooter's eye,
its bead on the laser spot. Run from the repository's top:

    scripts/make-barrel-image.py

Writes content/Images/barrel.png (128 x 128)."""
import struct
import zlib

W, H = 128, 128


def main():
    img = [[(235, 235, 235, 255) for _ in range(W)] for _ in range(H)]

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = c

    # The wall's spot: a red dot with a light halo, where the bead has to sit.
    for y in range(H):
        for x in range(W):
            d2 = (x - 64) ** 2 + (y - 34) ** 2
            if d2 <= 16:
                put(x, y, (220, 20, 20, 255))
            elif d2 <= 64:
                put(x, y, (250, 190, 190, 255))
    # The barrel: a dark rib narrowing towards the bead, lighter along its top.
    for y in range(44, H):
        half = 4 + (y - 44) * 26 // (H - 44)
        for x in range(64 - half, 64 + half + 1):
            shade = 60 if abs(x - 64) > half // 3 else 95
            put(x, y, (shade, shade, shade + 10, 255))
    # The bead at the muzzle.
    for y in range(39, 46):
        for x in range(61, 68):
            if (x - 64) ** 2 + (y - 42) ** 2 <= 9:
                put(x, y, (240, 220, 120, 255))

    raw = b"".join(b"\x00" + bytes(v for px in line for v in px) for line in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open("content/Images/barrel.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
