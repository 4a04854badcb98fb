#!/usr/bin/env python3
"""Writes the binary scene content shipped in content/Scenes: the clay model (Clay.mdl) and the
textures (Grass.tex, Bark.tex). The scene files (*.wdf) beside them are written by hand.

Run from anywhere; it writes next to the scenes and is deterministic."""
import math
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "Scenes")


def texture(width, height, pixel):
    """An RGB texture (pixel kind 7) of pixel(x, y) -> (r, g, b)."""
    head = b"VKTX" + bytes([0, 0]) + struct.pack("<HHH", 7, width, height) + bytes(20)
    body = bytearray()
    for y in range(height):
        for x in range(width):
            body += bytes(pixel(x, y))
    return head + bytes(body)


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 982451653) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return (n >> 24) / 255.0


def grass(x, y):
    v = noise(x, y, 1)
    return (int(70 + 30 * v), int(120 + 50 * v), int(50 + 20 * v))


def bark(x, y):
    v = noise(x // 2, y, 2)
    stripe = 0.8 + 0.2 * math.sin(x * 0.8)
    return (int((90 + 40 * v) * stripe), int((65 + 30 * v) * stripe), int((40 + 20 * v) * stripe))


def clay_model():
    """A standard clay: a dome 110 mm across and 28 mm high on a joint that spins it about its
    axis. Pose 1 is at rest; animation 1 is one turn in 200 ms, repeating."""
    n = 16
    r_top, r_rim, r_base = 0.030, 0.055, 0.050
    z_top, z_rim, z_base = 0.028, 0.012, 0.0
    vertices = [(0.0, 0.0, z_top), (0.0, 0.0, z_base)]
    for ring, (r, z) in enumerate([(r_top, z_top - 0.004), (r_rim, z_rim), (r_base, z_base)]):
        for k in range(n):
            a = 2 * math.pi * k / n
            vertices.append((r * math.cos(a), r * math.sin(a), z))

    def ring(i, k):
        return 2 + i * n + (k % n)

    triangles = []
    for k in range(n):
        triangles.append((0, ring(0, k), ring(0, k + 1)))              # top, counter-clockwise from above
        triangles.append((ring(0, k), ring(1, k), ring(1, k + 1)))     # shoulder
        triangles.append((ring(0, k), ring(1, k + 1), ring(0, k + 1)))
        triangles.append((ring(1, k), ring(2, k), ring(2, k + 1)))     # rim
        triangles.append((ring(1, k), ring(2, k + 1), ring(1, k + 1)))
        triangles.append((1, ring(2, k + 1), ring(2, k)))              # base, facing down

    def sub(a, b):
        return (a[0] - b[0], a[1] - b[1], a[2] - b[2])

    def cross(a, b):
        return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

    def unit(v):
        length = math.sqrt(sum(c * c for c in v))
        return tuple(c / length for c in v)

    out = bytearray()
    keys = [(1, (0, 0, 0)), (6, (0, 0, math.pi)), (11, (0, 0, 2 * math.pi - 1e-4))]
    header = b"VKMD" + bytes([0, 0])
    header += struct.pack("<HHHHHHHI", len(vertices), len(triangles), 1, 1, 1, 1, 1, len(keys)) + bytes(8)
    out += header
    for v in vertices:
        out += struct.pack("<3f", *v)
    for t in triangles:
        p = [vertices[i] for i in t]
        normal = unit(cross(sub(p[1], p[0]), sub(p[2], p[1])))
        out += struct.pack("<3H", *t)
        out += struct.pack("<9f", *(normal * 3))
        out += struct.pack("<6f", *[c for q in p for c in (0.5 + q[0] / 0.11, 0.5 + q[1] / 0.11)])
    out += bytes([255, 110, 0, 1]) + struct.pack("<2f", -1.0, 40.0)        # material: clay orange
    out += bytes(128) + bytes([0])                                           # no texture, opaque
    out += struct.pack("<6f", 0, 0, 0, 0, 0, 0) + struct.pack("<IHHBB", 0, len(keys), 0, 255, 0)
    for frame, angles in keys:
        out += struct.pack("<H3f", frame, *angles)
    out += struct.pack("<4H", 1, 11, 1, 1)                                   # pose 1: at rest
    out += struct.pack("<4H2f", 1, 11, 1, 200, 0.0, 0.0)                     # animation 1: a turn
    out += bytes([0] * len(vertices))                                        # every vertex on joint 0
    out += struct.pack("<2H", len(triangles), 0) + struct.pack("<%dH" % len(triangles), *range(len(triangles)))
    return bytes(out)


def main():
    files = {
        "Grass.TEX": texture(32, 32, grass),
        "Bark.TEX": texture(8, 32, bark),
        "Clay.MDL": clay_model(),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
