#!/usr/bin/env python3
"""Draws the side panel's small images: the accordion header buttons (Print, Save, Export, Cloud,
each plain green and with a glow for the hovered state), the gun-motion connection icons, the squad
login's up/down picture (its left half moves a shooter down, its right half up), and the panel
helper's four icons for the test resources (.ico). Run from the repository's top:

    scripts/make-panel-images.py

Also draws the coaching pages' pictures (content/Coaching/*.png): a clay's flight from the trap
house, with the hold point and the kill point marked.

Writes content/Images/*.png, content/Coaching/*.png and
frontend/foundation/panels/tests/panel_icon_20[3-6].ico."""
import math
import struct
import zlib

SIZE = 16


def canvas():
    return [[(0, 0, 0, 0) for _ in range(SIZE)] for _ in range(SIZE)]


def put(img, x, y, rgba):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = rgba


def rect(img, x0, y0, x1, y1, rgba):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, rgba)


def outline(img, x0, y0, x1, y1, rgba):
    for x in range(x0, x1 + 1):
        put(img, x, y0, rgba)
        put(img, x, y1, rgba)
    for y in range(y0, y1 + 1):
        put(img, x0, y, rgba)
        put(img, x1, y, rgba)


def disc(img, cx, cy, r, rgba):
    for y in range(SIZE):
        for x in range(SIZE):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                put(img, x, y, rgba)


def printer(img, c, d):
    rect(img, 4, 1, 11, 5, (255, 255, 255, 255))
    outline(img, 4, 1, 11, 5, d)
    rect(img, 1, 5, 14, 11, c)
    outline(img, 1, 5, 14, 11, d)
    rect(img, 4, 10, 11, 14, (255, 255, 255, 255))
    outline(img, 4, 10, 11, 14, d)
    put(img, 12, 7, (255, 230, 80, 255))


def floppy(img, c, d):
    rect(img, 1, 1, 14, 14, c)
    outline(img, 1, 1, 14, 14, d)
    rect(img, 4, 1, 11, 5, (230, 230, 230, 255))
    rect(img, 9, 2, 10, 4, d)
    rect(img, 3, 9, 12, 14, (255, 255, 255, 255))
    outline(img, 3, 9, 12, 14, d)


def export(img, c, d):
    outline(img, 1, 4, 10, 14, d)
    rect(img, 2, 5, 9, 13, (255, 255, 255, 255))
    for i in range(7):  # the arrow from the box's middle up to the right
        put(img, 5 + i, 10 - i, c)
        put(img, 6 + i, 10 - i, c)
    rect(img, 10, 1, 14, 2, c)
    rect(img, 13, 1, 14, 5, c)


def cloud(img, c, d):
    disc(img, 5.5, 9.5, 3.5, d)
    disc(img, 9.5, 7.5, 4.5, d)
    disc(img, 12.5, 10.5, 3, d)
    rect(img, 4, 10, 13, 13, d)
    disc(img, 5.5, 9.5, 2.5, c)
    disc(img, 9.5, 7.5, 3.5, c)
    disc(img, 12.5, 10.5, 2, c)
    rect(img, 5, 10, 12, 12, c)


def glow(img):
    """A soft yellow halo around the drawn pixels, the image brighter."""
    out = canvas()
    for y in range(SIZE):
        for x in range(SIZE):
            best = 0
            for dy in range(-2, 3):
                for dx in range(-2, 3):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < SIZE and 0 <= yy < SIZE and img[yy][xx][3]:
                        best = max(best, 3 - max(abs(dx), abs(dy)))
            if best:
                out[y][x] = (255, 240, 120, 70 * best)
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b, a = img[y][x]
            if a:
                out[y][x] = (min(255, r + 60), min(255, g + 60), min(255, b + 40), a)
    return out


def motion(connected):
    img = canvas()
    ring = (40, 200, 60, 255) if connected else (200, 50, 40, 255)
    disc(img, 8, 8, 7, ring)
    disc(img, 8, 8, 5, (0, 0, 0, 0))
    disc(img, 8, 8, 2, ring)
    for i in range(16):
        put(img, 8, i, ring)
        put(img, i, 8, ring)
    if not connected:
        for i in range(2, 14):
            put(img, i, i, (255, 255, 255, 255))
            put(img, i + 1, i, (255, 255, 255, 255))
    return img


def updown():
    # A down arrow on the left half, an up arrow on the right half.
    img = canvas()
    ink = (30, 60, 140, 255)
    for row in range(5):
        # Down: widest at the top; up: widest at the bottom.
        rect(img, 1 + row, 6 + row, 6 - row, 6 + row, ink)
        rect(img, 9 + row, 10 - row, 14 - row, 10 - row, ink)
    rect(img, 3, 2, 4, 5, ink)
    rect(img, 11, 11, 12, 14, ink)
    return img


def png(img):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in img)
    height, width = len(img), len(img[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(img):
    # One 16 x 16 image: a 32-bit bottom-up bitmap and its (empty) AND mask.
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(img) for (r, g, b, a) in row)
    mask = b"\0" * (4 * SIZE)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    body = info + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(body), 22) + body


COACH_W, COACH_H = 200, 90


def coach_canvas():
    return [[(0, 0, 0, 0) for _ in range(COACH_W)] for _ in range(COACH_H)]


def coach_put(img, x, y, rgba):
    if 0 <= x < COACH_W and 0 <= y < COACH_H:
        img[y][x] = rgba


def coach_disc(img, cx, cy, r, rgba):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                coach_put(img, x, y, rgba)


def coach_ring(img, cx, cy, r, rgba):
    for y in range(cy - r - 1, cy + r + 2):
        for x in range(cx - r - 1, cx + r + 2):
            d = math.hypot(x - cx, y - cy)
            if r - 1.2 <= d <= r + 0.6:
                coach_put(img, x, y, rgba)


def coach_flight(point):
    """The sky, the ground line, the trap house at the left, the clay's arc; point: None, "hold"
    or "kill" marks that point of the arc."""
    img = coach_canvas()
    for y in range(COACH_H):
        for x in range(COACH_W):
            img[y][x] = (150 + y // 2, 190 + y // 4, 235, 255) if y < 72 else (90, 140, 60, 255)
    for y in range(60, 72):  # the trap house
        for x in range(8, 30):
            coach_put(img, x, y, (120, 110, 100, 255))
    arc = []
    for i in range(160):
        t = i / 159
        arc.append((int(30 + 160 * t), int(62 - 130 * t * (1 - t) * 1.9 + 20 * t)))
    for x, y in arc[::2]:
        coach_put(img, x, y, (255, 255, 255, 255))
    hold, kill = arc[40], arc[95]
    if point == "hold":
        coach_ring(img, hold[0], hold[1], 6, (20, 90, 220, 255))
    if point == "kill":
        coach_disc(img, kill[0], kill[1], 4, (230, 110, 20, 255))
        for a in range(8):
            ang = a * math.pi / 4
            for r in range(6, 11):
                coach_put(img, kill[0] + int(r * math.cos(ang)), kill[1] + int(r * math.sin(ang)), (230, 60, 20, 255))
    if point is None:
        coach_disc(img, arc[70][0], arc[70][1], 4, (230, 110, 20, 255))
    return img


def main():
    green, dark = (40, 170, 60, 255), (10, 70, 20, 255)
    shapes = {"Print": printer, "Save": floppy, "Export": export, "Cloud": cloud}
    for name, draw in shapes.items():
        img = canvas()
        draw(img, green, dark)
        with open(f"content/Images/{name}16x16 green.png", "wb") as f:
            f.write(png(img))
        with open(f"content/Images/{name}16x16 trans glow.png", "wb") as f:
            f.write(png(glow(img)))
    with open("content/Images/gmconnected.png", "wb") as f:
        f.write(png(motion(True)))
    with open("content/Images/gmdisconnected.png", "wb") as f:
        f.write(png(motion(False)))
    with open("content/Images/updown.png", "wb") as f:
        f.write(png(updown()))
    for name, point in (("watch", None), ("hold", "hold"), ("kill", "kill")):
        with open(f"content/Coaching/coach_{name}.png", "wb") as f:
            f.write(png(coach_flight(point)))
    colours = [(200, 40, 40, 255), (40, 160, 40, 255), (40, 80, 200, 255), (200, 160, 30, 255)]
    for i, colour in enumerate(colours):
        img = canvas()
        disc(img, 8, 8, 7, colour)
        disc(img, 8, 8, 3, (255, 255, 255, 255))
        with open(f"frontend/foundation/panels/tests/panel_icon_{203 + i}.ico", "wb") as f:
            f.write(ico(img))


if __name__ == "__main__":
    main()
