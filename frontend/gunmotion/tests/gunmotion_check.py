#!/usr/bin/env python3
"""A second reckoning of what the gun-motion tests leave behind, written from the filter's and the
file's definitions, not from the C++ code.

    gunmotion_check.py <folder> <expected export>

1. <folder>/filter_sequence.txt: one line per sample, "ax ay az gx gy gz rate q0 q1 q2 q3 v0 v1 v2
   v3": the quaternion the C++ filter returned after that sample and its rotation of (0, 1, 0, 0).
   The filter is run again here from q = (0, 1, 0, 0) on the same inputs and the vector turned by
   Hamilton's product with the fourth component as the scalar; all must agree to 1e-12.
2. The expected "rovazovez.dat" of the export test: read with Python's json module as UTF-8 with a
   byte-order mark, it must be one array: the align object first, the log's entries in place (the
   launch marker among them) and the two shot objects last.

Exit status 0 only when both hold."""
import json
import sys

BETA = 0.02
STORED_RATE = 50.0


def inverse_root(m):
    return m ** -0.5 if m > 1e-10 else -1.0


def update(q, ax, ay, az, gx, gy, gz, rate):
    q0, q1, q2, q3 = q
    # 1. the rate of change from the gyroscope
    d0 = 0.5 * (-q1 * gx - q2 * gy - q3 * gz)
    d1 = 0.5 * (q0 * gx + q2 * gz - q3 * gy)
    d2 = 0.5 * (q0 * gy - q1 * gz + q3 * gx)
    d3 = 0.5 * (q0 * gz + q1 * gy - q2 * gx)
    # 2. a negative rate is the stored one
    if rate < 0:
        rate = STORED_RATE
    # 3. the gradient step, unless all three accelerations are exactly 0
    if not (ax == 0 and ay == 0 and az == 0):
        n = ax * ax + ay * ay + az * az
        if n <= 1e-10:
            return q
        r = n ** -0.5
        ax, ay, az = ax * r, ay * r, az * r
        s0 = 4 * q0 * q2 ** 2 + 2 * q2 * ax + 4 * q0 * q1 ** 2 - 2 * q1 * ay
        s1 = (4 * q1 * q3 ** 2 - 2 * q3 * ax + 4 * q0 ** 2 * q1 - 2 * q0 * ay - 4 * q1
              + 8 * q1 * q1 ** 2 + 8 * q1 * q2 ** 2 + 4 * q1 * az)
        s2 = (4 * q0 ** 2 * q2 + 2 * q0 * ax + 4 * q2 * q3 ** 2 - 2 * q3 * ay - 4 * q2
              + 8 * q2 * q1 ** 2 + 8 * q2 * q2 ** 2 + 4 * q2 * az)
        s3 = 4 * q1 ** 2 * q3 - 2 * q1 * ax + 4 * q2 ** 2 * q3 - 2 * q2 * ay
        k = inverse_root(s0 ** 2 + s1 ** 2 + s2 ** 2 + s3 ** 2)
        d0, d1, d2, d3 = d0 - BETA * k * s0, d1 - BETA * k * s1, d2 - BETA * k * s2, d3 - BETA * k * s3
    # 4. integrate, 5. normalise
    q = (q0 + d0 / rate, q1 + d1 / rate, q2 + d2 / rate, q3 + d3 / rate)
    k = inverse_root(sum(c * c for c in q))
    return tuple(k * c for c in q)


def hamilton(a, b):
    """(x, y, z, w) quaternions, w the scalar part."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    conjugate = (-q[0], -q[1], -q[2], q[3])
    return hamilton(hamilton(q, v), conjugate)


def check_filter(path):
    problems = []
    q = (0.0, 1.0, 0.0, 0.0)
    seen = set()
    with open(path, encoding="ascii") as f:
        lines = [line.split() for line in f if line.strip()]
    if len(lines) != 50:
        problems.append("%s: %d samples, not 50" % (path, len(lines)))
    for number, fields in enumerate(lines, 1):
        values = [float(v) for v in fields]
        ax, ay, az, gx, gy, gz, rate = values[:7]
        q = update(q, ax, ay, az, gx, gy, gz, rate)
        if len(values) != 15:
            problems.append("sample %d: %d numbers, not 15" % (number, len(values)))
            continue
        got = values[7:11]
        worst = max(abs(a - b) for a, b in zip(q, got))
        if not worst <= 1e-12:
            problems.append("sample %d: C++ %r, here %r (difference %g)" % (number, got, q, worst))
        aim = rotate(q, (0.0, 1.0, 0.0, 0.0))
        worst = max(abs(a - b) for a, b in zip(aim, values[11:15]))
        if not worst <= 1e-12:
            problems.append("sample %d: C++ turned %r, here %r" % (number, values[11:15], aim))
        seen.add(tuple(got))
    # The sequence must move the filter, or the comparison shows nothing.
    if len(seen) < 40:
        problems.append("%s: only %d different quaternions" % (path, len(seen)))
    return problems


def check_export(path):
    with open(path, "rb") as f:
        raw = f.read()
    problems = []
    if not raw.startswith(b"\xef\xbb\xbf"):
        problems.append("%s: no byte-order mark" % path)
    if b"\n" in raw or b"\r" in raw:
        problems.append("%s: a line break" % path)
    try:
        value = json.loads(raw.decode("utf-8-sig"))
    except ValueError as e:
        return problems + ["%s: not JSON: %s" % (path, e)]
    if not isinstance(value, list) or len(value) < 3:
        return problems + ["%s: not an array of the align object, the log and the shots" % path]
    align = value[0]
    if not (isinstance(align, dict) and list(align) == ["align"] and list(align["align"]) == ["gx", "gy", "gz"]):
        problems.append("%s: the first item is not the align object: %r" % (path, align))
    shots = value[-2:]
    for shot in shots:
        if not (isinstance(shot, dict) and list(shot) == ["shot"]
                and list(shot["shot"]) == ["t", "x", "y", "z", "hit"]):
            problems.append("%s: not a shot object at the end: %r" % (path, shot))
    log = value[1:-2]
    if any(isinstance(v, dict) and "shot" in v for v in log):
        problems.append("%s: a shot object before the end" % path)
    kinds = ["launch" if v == {"launch": True} else v[0] if isinstance(v, list) and v else "?" for v in log]
    if kinds != ["gm", "launch", "gm"]:
        problems.append("%s: the log is not two samples with the launch marker between: %r" % (path, kinds))
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, expected = sys.argv[1], sys.argv[2]
    problems = check_filter("%s/filter_sequence.txt" % folder) + check_export(expected)
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print("gunmotion_check: 50 quaternions and turned vectors agree, the export reads back")


if __name__ == "__main__":
    main()
