#!/usr/bin/env python3
"""Runs a command under the machine-wide lock of the gun-motion hub's ports.

    with_hub_ports_lock.py <program> [arguments...]

Every VKMotion.exe answers discovery on the one UDP port 11717, and a hub started without "/p:"
serves 11711: a test that relies on either takes the lock the hub's program test takes, so that
no other clone's hub answers in its place.
"""
import fcntl
import os
import subprocess
import sys
import tempfile


def main():
    with open(os.path.join(tempfile.gettempdir(), "velkora-vkmotion-discovery.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        return subprocess.call(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
