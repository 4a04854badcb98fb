#!/usr/bin/env python3
"""Writes the projection dialogs' pictures into content/Images, all drawn here: the set-up
wizard's stages "projcal_wall.png", "projcal_screen.png", "projcal_centre.png" and
"projcal_shoot_cross.png", the calibration dialog's "calibration.png" and the first-time page's
"projector.png". Each is a small sketch of the room's front wall seen from the shooter: the wall
in grey, the part the stage asks about in orange, the laser's dots in red.

Run from anywhere; it is deterministic."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_projector_content import picture, png, write  # noqa: E402

SIZE = 160
WALL = (200, 200, 200)
FLOOR = (120, 100, 80)
MARK = (240, 128, 32)
LASER = (230, 20, 20)
DARK = (40, 40, 40)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def frame(x0, y0, x1, y1, w):
    return lambda x, y: (x0 <= x <= x1 and y0 <= y <= y1) and not (x0 + w < x < x1 - w and y0 + w < y < y1 - w)


def dot(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def cross(cx, cy, r, w):
    return lambda x, y: (abs(x - cx) <= w and abs(y - cy) <= r) or (abs(y - cy) <= w and abs(x - cx) <= r)


def room():
    return [(rect(8, 8, 152, 128), WALL), (rect(0, 128, 160, 160), FLOOR)]


def outline_dots(x0, y0, x1, y1):
    shapes = []
    for i in range(16):
        if i < 4:
            x, y = x0 + (x1 - x0) * i / 4, y0
        elif i < 8:
            x, y = x1, y0 + (y1 - y0) * (i - 4) / 4
        elif i < 12:
            x, y = x1 - (x1 - x0) * (i - 8) / 4, y1
        else:
            x, y = x0, y1 - (y1 - y0) * (i - 12) / 4
        shapes.append((dot(x, y, 2.5), LASER))
    return shapes


def grid_crosses(x0, y0, x1, y1):
    shapes = []
    for c in range(4):
        for r in range(4):
            x = x0 + (x1 - x0) * (40 * c + 4.5) / 128
            y = y0 + (y1 - y0) * (40 * r + 3.5) / 128
            shapes.append((cross(x, y, 5, 0.8), DARK))
    return shapes


def main():
    pictures = {
        "projcal_wall": room() + [(frame(8, 8, 152, 128, 3), MARK)] + outline_dots(8, 8, 152, 128),
        "projcal_screen": room() + [(frame(30, 22, 130, 100, 3), MARK)] + outline_dots(30, 22, 130, 100),
        "projcal_centre": room() + [(frame(30, 22, 130, 100, 1.5), MARK), (cross(80, 61, 14, 1.5), MARK),
                                    (dot(80, 61, 3), LASER)],
        "projcal_shoot_cross": room() + [(frame(30, 22, 130, 100, 1.5), MARK)] + grid_crosses(30, 22, 130, 100)
        + [(dot(30 + 100 * 4.5 / 128, 22 + 78 * 3.5 / 128, 2.5), LASER)],
        "calibration": room() + [(frame(30, 22, 130, 100, 1.5), MARK)] + grid_crosses(30, 22, 130, 100),
        "projector": room() + [(rect(30, 22, 130, 100), MARK), (rect(70, 130, 90, 142), DARK),
                               (lambda x, y: 142 <= y <= 150 and abs(x - 80) <= 4, DARK)],
    }
    for name, shapes in pictures.items():
        write("content/Images/%s.png" % name, png(SIZE, SIZE, picture(SIZE, SIZE, shapes)))


if __name__ == "__main__":
    main()
