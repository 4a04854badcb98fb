#!/usr/bin/env python3
"""Runs VKMotion.exe under Wine and drives it from clients on 127.0.0.1: a plain TCP client as
the trigger app's sensor, a real WebSocket client (Node.js) as a page, HTTP, discovery, a second
instance, the window's counts and Ping button, "shutdown", and DNS-SD through a stand-in
library. Every wait is bounded; every process started here is ended here."""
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


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        FAILURES.append(what)
    return condition


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Process:
    """A program under Wine in its own process group, always ended by stop()."""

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


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.buf = b""

    def send(self, text):
        self.sock.sendall(text.encode())

    def read_until(self, text, timeout=10):
        want = text.encode()
        end = time.time() + timeout
        while want not in self.buf and time.time() < end:
            self.sock.settimeout(max(0.05, end - time.time()))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                break
            if not chunk:
                break
            self.buf += chunk
        if want not in self.buf:
            return None
        i = self.buf.index(want) + len(want)
        taken, self.buf = self.buf[:i], self.buf[i:]
        return taken.decode(errors="replace")

    def close(self):
        self.sock.close()


def wait_listening(port, proc, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        if proc.proc.poll() is not None:
            return False
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.2)
    return False


def http_get(port, path):
    c = Client(port)
    c.send("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (path, port))
    head = c.read_until("\r\n\r\n")
    if head is None:
        return None, None, b""
    status = int(head.split(" ")[1])
    length = 0
    for line in head.split("\r\n"):
        if line.lower().startswith("content-length:"):
            length = int(line.split(":")[1])
    end = time.time() + 10
    while len(c.buf) < length and time.time() < end:
        chunk = c.sock.recv(65536)
        if not chunk:
            break
        c.buf += chunk
    c.close()
    return status, head, c.buf[:length]


NODE_CLIENT = r"""
// A page's side: filter, then count samples in order; launch a target once the sensor is there.
const port = process.argv[2], wanted = Number(process.argv[3]);
const ws = new WebSocket(`ws://127.0.0.1:${port}/`);
let next = 0, inOrder = true, launched = false, names = [];
const done = (ok) => { console.log(JSON.stringify({ok, samples: next, inOrder, names})); ws.close(); process.exit(0); };
setTimeout(() => done(false), 40000);
ws.onopen = () => { ws.send('["filter",{"notify":1}]'); ws.send('["gmsensors",null]'); };
ws.onerror = () => done(false);
ws.onmessage = (e) => {
  const m = JSON.parse(e.data);
  if (Array.isArray(m) && m[0] === 'gm') {
    if (m[1].time !== next) inOrder = false;
    next++;
    if (next === wanted) { ws.send('["targetended",null]'); setTimeout(() => done(true), 300); }
    return;
  }
  names.push(m.name);
  if (m.name === 'gmsensors' && m.data.count === 1 && !launched) {
    launched = true;
    ws.send('["targetlaunched",{"flags":7}]');
  }
};
"""


def program_run(args, bin_dir, work):
    exe = os.path.join(bin_dir, "VKMotion.exe")
    port = free_port()
    hub = Process(args.wine, [exe, "/p:%d" % port, "/s:-2"], cwd=work)
    try:
        if not check(wait_listening(port, hub), "the hub listens on the port given with /p:"):
            return

        # A second hub on the same port ends by itself; the first keeps serving.
        second = Process(args.wine, [exe, "/p:%d" % port], cwd=work)
        code = second.wait(60)
        second.stop()
        check(code == 0, "a second instance on the same port ends at once with 0 (got %r)" % code)

        front = Client(port)
        front.send('["register",{"name":"WineRange"}]["filter",{"notify":1}]["gmsensors",null]')
        check(front.read_until("\n") == '{"name":"gmsensors","data":{"count":0,"sensors":[]}}\n',
              "the front-end's greeting gets the empty sensor list")

        status, head, body = http_get(port, "/index.html")
        with open(os.path.join(bin_dir, "Public", "index.html"), "rb") as f:
            page = f.read()
        check(status == 200 and body == page and "Content-Type: text/html\r\n" in head,
              "GET /index.html serves the page beside the program")
        status, _, _ = http_get(port, "/../VKMotion.exe")
        check(status == 403, "a path out of Public is refused")
        status, _, _ = http_get(port, "/nothing.html")
        check(status == 404, "a missing file is 404")

        # Discovery answers with the registered name.
        udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        udp.settimeout(5)
        answer = None
        for _ in range(3):
            udp.sendto(b"gm?", ("127.0.0.1", 11717))
            try:
                answer, _ = udp.recvfrom(512)
                break
            except socket.timeout:
                pass
        udp.close()
        check(answer == b"0 WineRange", "discovery answers with the hub's name (got %r)" % answer)

        # A real WebSocket client and a plain TCP sensor exchange events and samples.
        samples = 50
        script = os.path.join(work, "ws_client.js")
        with open(script, "w") as f:
            f.write(NODE_CLIENT)
        node = subprocess.Popen(["node", "--experimental-websocket", "--no-warnings", script, str(port), str(samples)],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        try:
            time.sleep(0.5)
            sensor = Client(port)
            sensor.send('["addsensor",{"type":2}]\n')
            check(sensor.read_until('{"name":"targetlaunched","flags":7}\n', 20) is not None,
                  "the sensor hears the page's targetlaunched")
            for i in range(samples):
                sensor.send('["gm",{"m":1,"time":%d,"acc":{"x":0.5,"y":-1,"z":1e-3}}]\n' % i)
            check(sensor.read_until('{"name":"targetended"}\n', 20) is not None, "the sensor hears the page's targetended")
            try:
                out, _ = node.communicate(timeout=45)
            except subprocess.TimeoutExpired:
                out = b""
            result = json.loads(out.decode().strip().splitlines()[-1]) if out.strip() else {}
            check(result.get("ok") and result.get("samples") == samples and result.get("inOrder"),
                  "the WebSocket page receives every sample in order (%s)" % result)
            last = '["gm",{"m":1,"time":%d,"acc":{"x":0.5,"y":-1,"z":1e-3}}]\r\n' % (samples - 1)
            got = front.read_until(last, 20)
            check(got is not None and got.count("\r\n") == samples, "the TCP front-end receives every sample with CR LF")
            sensor.close()
            check(front.read_until('{"name":"gmsensors","data":{"count":0,"sensors":[]}}\n', 10) is not None,
                  "the sensor's leaving empties the list")
        finally:
            if node.poll() is None:
                os.killpg(node.pid, signal.SIGKILL)
                node.wait(timeout=10)

        # The window: counts, and Ping reaches every client.
        probe = os.path.join(bin_dir, "hub_window_probe.exe")
        counts = ""
        end = time.time() + 20
        while time.time() < end:
            counts = Process(args.wine, [probe, "VKMotion (-2)", "read"], cwd=work).output(30).strip()
            if counts == "connections=1 sensors=0":
                break
            time.sleep(0.3)
        check(counts == "connections=1 sensors=0", "the window titled 'VKMotion (-2)' shows the counts (%s)" % counts)
        Process(args.wine, [probe, "VKMotion (-2)", "ping"], cwd=work).output(30)
        check(front.read_until('{"name":"ping"}\n', 10) is not None, "the Ping button pings every client")

        # "shutdown" ends the program and deletes the marker.
        marker = Process(args.wine, [probe, "-", "marker"], cwd=work).output(30).strip()
        check(marker == "marker=1", "the marker file exists while the hub runs")
        front.send('["shutdown",null]')
        code = hub.wait(30)
        check(code == 2, "shutdown ends the program with 2 (got %r)" % code)
        marker = Process(args.wine, [probe, "-", "marker"], cwd=work).output(30).strip()
        check(marker == "marker=0", "the marker file is gone after the window closed")
        front.close()
    finally:
        hub.stop()


def dnssd_run(args, bin_dir, work):
    folder = os.path.join(work, "with-dnssd")
    os.makedirs(folder)
    shutil.copy(os.path.join(bin_dir, "VKMotion.exe"), folder)
    shutil.copy(os.path.join(bin_dir, "dnssd-standin", "dnssd.dll"), folder)
    record = os.path.join(work, "dnssd-record.txt")
    # (Wine does not pass variables named VK_... on to its programs.)
    env = dict(os.environ, DNSSD_STANDIN_RECORD=wine_path(record))
    port = free_port()
    hub = Process(args.wine, [os.path.join(folder, "VKMotion.exe"), "/s:-2", "/p:%d" % port], cwd=folder, env=env)
    try:
        check(wait_listening(port, hub), "the hub with a DNS-SD library listens")
        c = Client(port)
        c.send('["shutdown",null]')
        check(hub.wait(30) == 2, "and ends on shutdown")
        c.close()
        text = open(record).read() if os.path.exists(record) else ""
        check(text.startswith("register|Velkora gun motion service|_vkmotion-2._tcp.||(null)|%d|flags=4|interface=0|txt=0|callback=1\n" % port),
              "the service is registered as _vkmotion-2._tcp. on the hub's port (%r)" % text)
        check("deallocate|registration\n" in text, "the registration is withdrawn at the end")
    finally:
        hub.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--wine", required=True)
    args = parser.parse_args()
    if shutil.which("node") is None:
        check(False, "Node.js is needed for the WebSocket client")
        return 1
    # Discovery is one UDP port for the whole machine: a hub of another clone's test run would
    # take this run's probes (and stop answering when it ends), so runs take turns machine-wide.
    lock = open(os.path.join(tempfile.gettempdir(), "velkora-vkmotion-discovery.lock"), "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    work = tempfile.mkdtemp(prefix="vkmotion-test-")
    try:
        program_run(args, args.bin, work)
        dnssd_run(args, args.bin, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        lock.close()
    print("%d failed" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
