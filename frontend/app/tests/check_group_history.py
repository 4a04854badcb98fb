#!/usr/bin/env python3
"""Runs VK2's target history test under Wine, then walks the "targetrecord.dat" it hands over with
Python's struct module.

    check_group_history.py [emulator...] <program> [arguments...]

The program writes the file and "expected.txt" (the layout's file name, then the target number)
to the folder VELKORA_HISTORY_EXPORT names. The file must hold a layout record (kind 3: length
12 + 2n, the path in n UTF-16 units, a terminator and two reserved zero bytes) at offset 0, then
one target group record (kind 2: length 32 + 8c, the time, the layout record's offset, the target,
the count c from 1 to 20, a reserved zero word, c pairs of floats) pointing to it.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

LAYOUT_KIND = 3
GROUP_KIND = 2


def walk(data):
    records = []
    at = 0
    while at < len(data):
        if len(data) - at < 8:
            raise ValueError("a record cut short at %d" % at)
        length, kind = struct.unpack_from("<II", data, at)
        if length < 8 or at + length > len(data):
            raise ValueError("record at %d claims %d bytes" % (at, length))
        records.append((at, kind, data[at:at + length]))
        at += length
    return records


def check(folder):
    with open(os.path.join(folder, "targetrecord.dat"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "expected.txt")) as f:
        layout_name, target = [line.strip() for line in f if line.strip()]
    try:
        records = walk(data)
    except ValueError as fault:
        return [str(fault)]
    faults = []
    if [kind for _, kind, _ in records] != [LAYOUT_KIND, GROUP_KIND]:
        return ["kinds %r, not a layout record and one group" % [kind for _, kind, _ in records]]
    offset, _, layout = records[0]
    units = (len(layout) - 12) // 2
    if offset != 0 or len(layout) != 12 + 2 * units:
        faults.append("layout record at %d of %d bytes" % (offset, len(layout)))
    path = layout[8:8 + 2 * units].decode("utf-16-le")
    terminator, reserved = struct.unpack_from("<HH", layout, 8 + 2 * units)
    if not path.lower().endswith(layout_name.lower()) or terminator != 0 or reserved != 0:
        faults.append("layout path %r, terminator %d, reserved %d" % (path, terminator, reserved))
    _, _, group = records[1]
    length, kind, utc, layout_offset, number, count, zero = struct.unpack_from("<IIqIIII", group, 0)
    if not 1 <= count <= 20 or length != 32 + 8 * count or zero != 0:
        faults.append("group of %d bytes, count %d, reserved %d" % (length, count, zero))
    if abs(utc - time.time()) > 24 * 3600:
        faults.append("time %d is not today" % utc)
    if layout_offset != offset or number != int(target):
        faults.append("group points to %d, target %d" % (layout_offset, number))
    positions = [struct.unpack_from("<ff", group, 32 + 8 * i) for i in range(min(count, 20))]
    if not all(math.isfinite(x) and math.isfinite(y) for x, y in positions):
        faults.append("positions %r" % positions)
    if not faults:
        print("targetrecord.dat: layout %r, target %d, %d positions %r" % (path, number, count, positions))
    return faults


def main():
    folder = tempfile.mkdtemp(prefix="vk-history-")
    try:
        env = dict(os.environ, VELKORA_HISTORY_EXPORT="Z:" + folder.replace("/", "\\"))
        code = subprocess.call(sys.argv[1:], env=env)
        if code != 0:
            return code
        faults = check(folder)
        for fault in faults:
            print("targetrecord.dat: " + fault)
        return 1 if faults else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
