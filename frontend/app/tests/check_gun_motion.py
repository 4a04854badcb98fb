#!/usr/bin/env python3
"""Runs VK2's gun-motion Wine test under the machine-wide lock of the hub's port, then reads the
trace it wrote with Python's json module.

    check_gun_motion.py [emulator...] <program> [arguments...]

The hub listens on its own port 11711 here, so no other hub test may run meanwhile (the lock file
is the one the hub's program test takes). The program copies "rovazovez.dat" to the file that
VELKORA_GUNMOTION_EXPORT names; it must be one JSON array (UTF-8 with a byte-order mark) holding the
launch marker and a shot object.
"""
import fcntl
import json
import os
import subprocess
import sys
import tempfile


def main():
    lock = open(os.path.join(tempfile.gettempdir(), "velkora-vkmotion-discovery.lock"), "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        folder = tempfile.mkdtemp(prefix="vk-gunmotion-")
        export = os.path.join(folder, "rovazovez.dat")
        env = dict(os.environ, VELKORA_GUNMOTION_EXPORT="Z:" + export.replace("/", "\\"))
        code = subprocess.call(sys.argv[1:], env=env)
        if code != 0:
            return code
        with open(export, "rb") as f:
            entries = json.loads(f.read().decode("utf-8-sig"))
        faults = []
        if not isinstance(entries, list) or not entries:
            faults.append("not a JSON array: %r" % (entries,))
        else:
            if "align" not in entries[0]:
                faults.append("no gyro bias first: %r" % (entries[0],))
            if {"launch": True} not in entries:
                faults.append("no launch marker")
            shots = [e["shot"] for e in entries if isinstance(e, dict) and "shot" in e]
            if not shots or not all(set(s) == {"t", "x", "y", "z", "hit"} for s in shots):
                faults.append("no shot object: %r" % (shots,))
            if not any(isinstance(e, list) and e and e[0] == "gm" for e in entries):
                faults.append("no relayed sample")
        for fault in faults:
            print("rovazovez.dat: " + fault)
        if not faults:
            print("rovazovez.dat: %d entries, read by Python's json" % len(entries))
        return 1 if faults else 0
    finally:
        lock.close()


if __name__ == "__main__":
    sys.exit(main())
