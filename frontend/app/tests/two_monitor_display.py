#!/usr/bin/env python3
"""Runs a Windows test program on an X display of two monitors, in a Wine prefix of its own.

    two_monitor_display.py <program> [arguments...]

Starts Xvnc (TigerVNC) on a free display, with its viewer port on a Unix socket only, and asks it
through the socket, as a viewer would (RFB 3.8, the ExtendedDesktopSize encoding -308 and
SetDesktopSize), for a 2304 x 1024 screen of two parts: 1280 x 1024 at (0, 0) and 1024 x 768 at
(1280, 0). Wine then lists two monitors. The program runs with DISPLAY on that screen and in the
Wine prefix "monitors" (a copy of the work tree's): Wine keeps the monitor list in the prefix's
registry, written by the first process of its server, so no server that started on another display
may serve this program. That prefix's server is stopped before and after.
The display and the socket's folder go when the program ends (or after the time limit).
"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

TIME_LIMIT_S = 900
WIDTH, HEIGHT = 2304, 1024
SCREENS = [(0, 0, 1280, 1024), (1280, 0, 1024, 768)]
TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def read_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("the VNC server closed the connection")
        data += chunk
    return data


def read_update(sock, bytes_per_pixel):
    """Reads one server message; answers the ExtendedDesktopSize rectangles' (reason, status)."""
    kind = read_exact(sock, 1)[0]
    if kind == 2:  # bell
        return []
    if kind == 3:  # cut text
        _, length = struct.unpack(">3sI", read_exact(sock, 7))
        read_exact(sock, length)
        return []
    if kind == 1:  # colour map entries
        _, _, count = struct.unpack(">BHH", read_exact(sock, 5))
        read_exact(sock, 6 * count)
        return []
    if kind != 0:
        raise OSError("unexpected VNC message %d" % kind)
    _, count = struct.unpack(">BH", read_exact(sock, 3))
    sizes = []
    for _ in range(count):
        x, y, w, h, encoding = struct.unpack(">HHHHi", read_exact(sock, 12))
        if encoding == 0:
            read_exact(sock, w * h * bytes_per_pixel)
        elif encoding == -308:
            screens = read_exact(sock, 4)[0]
            read_exact(sock, 16 * screens)
            sizes.append((x, y))
        else:
            raise OSError("unexpected VNC encoding %d" % encoding)
    return sizes


def set_two_monitors(path):
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    sock.settimeout(30)
    sock.connect(path)
    try:
        version = read_exact(sock, 12)
        if not version.startswith(b"RFB 003."):
            raise OSError("not a VNC server: %r" % version)
        sock.sendall(b"RFB 003.008\n")
        types = read_exact(sock, read_exact(sock, 1)[0])
        if 1 not in types:
            raise OSError("the VNC server asks for a password")
        sock.sendall(b"\x01")
        if struct.unpack(">I", read_exact(sock, 4))[0] != 0:
            raise OSError("the VNC server refused the connection")
        sock.sendall(b"\x01")  # shared
        _, _, bits = struct.unpack(">HHB", read_exact(sock, 5))
        read_exact(sock, 15)
        read_exact(sock, struct.unpack(">I", read_exact(sock, 4))[0])
        bytes_per_pixel = bits // 8
        sock.sendall(struct.pack(">BBHii", 2, 0, 2, 0, -308))
        sock.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, 1, 1))
        read_update(sock, bytes_per_pixel)
        message = struct.pack(">BBHHBB", 251, 0, WIDTH, HEIGHT, len(SCREENS), 0)
        for number, (x, y, w, h) in enumerate(SCREENS):
            message += struct.pack(">IHHHHI", number + 1, x, y, w, h, 0)
        sock.sendall(message)
        deadline = time.time() + 30
        while time.time() < deadline:
            sock.sendall(struct.pack(">BBHHHH", 3, 1, 0, 0, 1, 1))
            for reason, status in read_update(sock, bytes_per_pixel):
                if reason == 1:  # the answer to this client's request
                    if status != 0:
                        raise OSError("the VNC server refused the screen layout (%d)" % status)
                    return
        raise OSError("the VNC server did not answer the screen layout")
    finally:
        sock.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = tempfile.mkdtemp(prefix="vk-monitors-")
    rfb = os.path.join(folder, "rfb")
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(
        ["Xvnc", "-displayfd", str(write_fd), "-geometry", "%dx%d" % (WIDTH, HEIGHT), "-depth", "24",
         "-SecurityTypes", "None", "-rfbport", "-1", "-rfbunixpath", rfb, "-nolisten", "tcp",
         "-AcceptSetDesktopSize=1", "-AlwaysShared=1"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    env = dict(os.environ, VK_WINE_PREFIX="monitors")
    wineenv = os.path.join(TOP, "scripts", "wineenv.sh")
    try:
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            print("two_monitor_display: Xvnc did not start", file=sys.stderr)
            return 1
        env["DISPLAY"] = ":" + display
        for _ in range(100):
            if os.path.exists(rfb):
                break
            time.sleep(0.05)
        set_two_monitors(rfb)
        try:
            subprocess.run(["xrandr", "--listmonitors"], env=env, check=False)
        except OSError:
            pass  # only shown in the log
        subprocess.run([wineenv, "copy"], env=env, check=True)
        subprocess.run([wineenv, "stop"], env=env, check=False)
        try:
            return subprocess.run(sys.argv[1:], env=env, timeout=TIME_LIMIT_S).returncode
        except subprocess.TimeoutExpired:
            print("two_monitor_display: time limit reached", file=sys.stderr)
            return 1
    finally:
        subprocess.run([wineenv, "stop"], env=env, check=False)
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
