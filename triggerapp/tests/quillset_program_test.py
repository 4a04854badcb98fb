#!/usr/bin/env python3
"""Runs Quillset.exe (with its emulated trigger unit) beside VKMotion.exe under Wine and drives
the road unit -> Quillset -> VKMotion -> consumer from a plain TCP consumer on 127.0.0.1: the
sensor list, relayed gm lines while a target flies, their end, a second start and a URI start that
leave the first window as it was, the URI scheme's registration, and the sensor leaving when
Quillset closes. Every wait is bounded; every process started here is ended here."""
import argparse
import fcntl
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

FAILURES = []
WAIT = 90  # seconds; only a bound, each wait ends when its condition holds


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def free_port(kind=socket.SOCK_STREAM):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Process:
    def __init__(self, wine, args, cwd, env=None):
        self.proc = subprocess.Popen([wine] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def output(self, timeout):
        try:
            out, _ = self.proc.communicate(timeout=timeout)
            return out.decode(errors="replace")
        except subprocess.TimeoutExpired:
            self.stop()
            return ""

    def stop(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(timeout=10)


class Consumer:
    def __init__(self, port):
        end = time.time() + WAIT
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.time() > end:
                    raise
                time.sleep(0.2)
        self.buf = b""

    def send(self, text):
        self.sock.sendall(text.encode())

    def read_line(self, timeout):
        end = time.time() + timeout
        while b"\n" not in self.buf and time.time() < end:
            self.sock.settimeout(max(0.05, end - time.time()))
            try:
                data = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not data:
                break
            self.buf += data
        if b"\n" not in self.buf:
            return None
        line, self.buf = self.buf.split(b"\n", 1)
        return line.decode(errors="replace") + "\n"

    def wait_line(self, predicate, timeout=WAIT):
        end = time.time() + timeout
        while time.time() < end:
            line = self.read_line(end - time.time())
            if line is None:
                return None
            if predicate(line):
                return line
        return None


def sensor_count(line):
    try:
        message = json.loads(line)
    except ValueError:
        return None
    if isinstance(message, dict) and message.get("name") == "gmsensors":
        return message["data"]["count"], [s["type"] for s in message["data"]["sensors"]]
    return None


def probe(args, bin_dir, work, what):
    return Process(args.wine, [os.path.join(bin_dir, "quillset_probe.exe"), what], cwd=work).output(60)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--screenshot", help="a PNG of the screen once the settings show (by hand)")
    args = parser.parse_args()
    bin_dir = args.bin
    # Its hub answers discovery on the machine's one UDP port: hub tests of other clones take turns.
    lock = open(os.path.join(tempfile.gettempdir(), "velkora-vkmotion-discovery.lock"), "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    work = tempfile.mkdtemp(prefix="quillset-test-")
    env = dict(os.environ)
    env["TEMP"] = env["TMP"] = "Z:" + work.replace("/", "\\")
    hub_port = free_port()
    announce_port = free_port(socket.SOCK_DGRAM)
    processes = []
    try:
        hub = Process(args.wine, [os.path.join(bin_dir, "VKMotion.exe"), "/p:%d" % hub_port], cwd=work, env=env)
        processes.append(hub)
        consumer = Consumer(hub_port)
        consumer.send('["filter",{"notify":1}]["gmsensors",null]')
        check(consumer.wait_line(lambda l: sensor_count(l) is not None) is not None, "the hub answers the consumer")

        app = Process(args.wine, [os.path.join(bin_dir, "Quillset.exe"), "/hub:%d" % hub_port,
                                  "/announce:%d" % announce_port], cwd=work, env=env)
        processes.append(app)
        line = consumer.wait_line(lambda l: (sensor_count(l) or (0, []))[1] == [2])
        check(line is not None, "the sensor list shows the trigger unit as type 2")

        consumer.send('["targetlaunched",null]')
        gm = []
        end = time.time() + WAIT
        while len(gm) < 5 and time.time() < end:
            line = consumer.wait_line(lambda l: l.startswith('["gm"'), end - time.time())
            if line is None:
                break
            gm.append(line)
        check(len(gm) == 5, "gm lines are relayed while the target flies (%d)" % len(gm))
        ok = True
        for line in gm:
            ok = ok and line.endswith("\r\n")
            message = json.loads(line)
            ok = ok and message[0] == "gm" and sorted(message[1].keys()) == ["acc", "gyro", "m", "q", "time"]
            ok = ok and message[1]["acc"]["z"] > 0.99  # the emulated unit lies still: 1 g
        check(ok, "each gm line has m, time, q, acc and gyro and ends with CR LF")

        consumer.send('["targetended",null]')
        check(consumer.wait_line(lambda l: '"targetended"' in l) is not None, "the target ends")
        # Lines already under way may follow; then none.
        quiet = False
        end = time.time() + WAIT
        while time.time() < end and not quiet:
            quiet = consumer.wait_line(lambda l: l.startswith('["gm"'), 2) is None
        check(quiet, "gm lines stop after the target ended")

        before = probe(args, bin_dir, work, "read")
        check("status=Connected OK" in before and "settings=1" in before, "the window shows Connected OK: " + before)
        if args.screenshot:
            subprocess.run(["import", "-window", "root", args.screenshot], check=False)
        second = Process(args.wine, [os.path.join(bin_dir, "Quillset.exe")], cwd=work, env=env)
        check(second.wait(WAIT) == 0, "a second start ends at once with 0")
        reg = Process(args.wine, ["reg", "query", "HKCU\\Software\\Classes\\velkoratrigger\\shell\\open\\command"],
                      cwd=work, env=env).output(WAIT)
        check("Quillset.exe" in reg and "%1" in reg, "the URI scheme names the program: " + reg.strip())
        # Windows merges HKCU\Software\Classes into HKEY_CLASSES_ROOT; Wine 8 does not, so its shell
        # finds no per-user scheme. The test puts the same registration where Wine looks, then opens
        # the URI through the shell as the front-end does.
        command = reg.split("REG_SZ", 1)[1].strip() if "REG_SZ" in reg else ""
        reg_file = os.path.join(work, "scheme.reg")
        with open(reg_file, "w") as f:
            f.write("REGEDIT4\n\n[HKEY_CLASSES_ROOT\\velkoratrigger]\n@=\"URL:Velkora trigger unit\"\n"
                    "\"URL Protocol\"=\"\"\n\n[HKEY_CLASSES_ROOT\\velkoratrigger\\shell\\open\\command]\n@=\"%s\"\n"
                    % command.replace("\\", "\\\\").replace('"', '\\"'))
        Process(args.wine, ["regedit", "/S", "Z:" + reg_file.replace("/", "\\")], cwd=work, env=env).wait(WAIT)
        uri = Process(args.wine, ["start", "/wait", "velkoratrigger://x"], cwd=work, env=env)
        check(uri.wait(WAIT) == 0, "a URI start runs the registered program, which ends at once with 0")
        Process(args.wine, ["reg", "delete", "HKCR\\velkoratrigger", "/f"], cwd=work, env=env).wait(WAIT)
        after = probe(args, bin_dir, work, "read")
        check(after == before, "the first window is as it was")

        probe(args, bin_dir, work, "close")
        check(app.wait(WAIT) == 0, "Quillset closes")
        check(consumer.wait_line(lambda l: (sensor_count(l) or (None,))[0] == 0) is not None,
              "closing Quillset brings the sensor count to 0")
        consumer.send('["shutdown",null]')
        check(hub.wait(WAIT) is not None, "the hub ends")
    finally:
        for process in processes:
            process.stop()
        shutil.rmtree(work, ignore_errors=True)
        lock.close()
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
