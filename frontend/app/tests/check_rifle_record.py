#!/usr/bin/env python3
"""Runs the rifle target's Wine test, then reads the target history it left with Python's struct
module and compares it with the score card's shots.

    check_rifle_record.py [emulator...] <program> [arguments...]

The program copies "targetrecord.dat" and "rifle_card_shots.txt" (a "distance <m>" line and one
"shot <x> <y>" line a shot, in metres) to the folder VELKORA_RIFLE_EXPORT names. The history must
hold exactly one rifle record of 72 bytes: its length word, kind, time, ring scale, distance,
height, shot count and the shots as little-endian floats. The score card's printed page
("rifle_card.ps") and PDF file ("rifle_card.pdf") it leaves there are read as the results outputs'
runner reads them (their ".txt" lists name the texts each must hold).
"""
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "results", "tests"))
import check_outputs  # noqa: E402

HEADER = struct.Struct("<IIqdddII")  # 48 bytes
RIFLE_GROUP_KIND = 1


def check(folder):
    faults = []
    with open(os.path.join(folder, "targetrecord.dat"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "rifle_card_shots.txt")) as f:
        lines = [line.split() for line in f if line.strip()]
    distance = float(lines[0][1])
    card = [(float(x), float(y)) for _, x, y in lines[1:]]
    if len(data) != 72:
        return ["%d bytes, not one 72-byte record" % len(data)]
    length, kind, utc, scale, dist, height, count, zero = HEADER.unpack_from(data, 0)
    shots = [struct.unpack_from("<ff", data, HEADER.size + 8 * i) for i in range(count)]
    if length != 72:
        faults.append("length word %d" % length)
    if kind != RIFLE_GROUP_KIND:
        faults.append("kind %d" % kind)
    if abs(utc - time.time()) > 24 * 3600:
        faults.append("time %d is not today" % utc)
    if not scale > 0:
        faults.append("ring scale %g" % scale)
    if dist != distance:
        faults.append("distance %g, the target's %g" % (dist, distance))
    if count != 3 or zero != 0:
        faults.append("count %d, reserved %d" % (count, zero))
    # The card's shots were printed with nine digits: they read back as the same floats.
    card32 = [struct.unpack("<ff", struct.pack("<ff", x, y)) for x, y in card]
    if shots != card32:
        faults.append("shots %r, the card's %r" % (shots, card32))
    if not faults:
        print("targetrecord.dat: one record, %d shots at %g m, scale %g: %s" % (count, dist, scale, shots))
    return faults


def main():
    folder = tempfile.mkdtemp(prefix="vk-rifle-")
    try:
        env = dict(os.environ, VELKORA_RIFLE_EXPORT="Z:" + folder.replace("/", "\\"))
        code = subprocess.call(sys.argv[1:], env=env)
        if code != 0:
            return code
        faults = ["targetrecord.dat: " + fault for fault in check(folder)]
        outputs = []
        for pdf in sorted(glob.glob(os.path.join(folder, "*.pdf"))):
            check_outputs.check_pdf(pdf, outputs)
        for ps in sorted(glob.glob(os.path.join(folder, "*.ps"))):
            check_outputs.check_ps(ps, outputs)
        for name in ("rifle_card.ps", "rifle_card.pdf"):
            if not os.path.exists(os.path.join(folder, name)):
                outputs.append("no %s of the score card" % name)
        faults += ["check_outputs: " + fault for fault in outputs]
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
