#!/usr/bin/env python3
"""Runs a test program with the web servers it posts to, all on 127.0.0.1.

    web_test_servers.py <program> [arguments...]

Starts a plain HTTP server and three HTTPS servers on free ports: one whose certificate comes
from a test certificate authority and names 127.0.0.1, one from the same authority that names
another host, and one with a self-signed certificate that nobody trusts. The authority and the
certificates are made now with openssl in a temporary folder (their keys never leave it); the
authority's certificate revocation list is served by the HTTP server. The program learns the
ports and the authority's certificate (DER, a Windows path) from its environment:
VELKORA_WEB_HTTP_PORT, VELKORA_WEB_HTTPS_PORT, VELKORA_WEB_WRONG_NAME_PORT, VELKORA_WEB_UNTRUSTED_PORT, VELKORA_WEB_TEST_CA.
(Wine does not pass variables whose names begin with "VK_" to Windows programs.)
The servers stop and the folder goes when the program ends (or after the time limit).
"""
import http.server
import json
import os
import secrets
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

TIME_LIMIT_S = 240
# The online score-card login the servers accept.
SCORECARD_PASSWORD = "s3cret \u0141&="
PATTERN = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+/"


def pattern(n):
    return (PATTERN * (n // len(PATTERN) + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def own_url(self, path):
        scheme = "https" if self.server.tls else "http"
        return "%s://127.0.0.1:%d%s" % (scheme, self.server.server_address[1], path)

    def read_body(self):
        return self.rfile.read(int(self.headers.get("Content-Length", 0)))

    def do_GET(self):
        if self.path == self.server.crl_path:
            self.reply(200, self.server.crl, [("Content-Type", "application/pkix-crl")])
        elif self.path == "/landing":
            self.reply(200, b"landed GET")
        else:
            self.reply(404, b"not here")

    def do_POST(self):
        body = self.read_body()
        state = self.server.state
        with state["lock"]:
            state["posts"][self.server.name] = state["posts"].get(self.server.name, 0) + 1
        parts = self.path.strip("/").split("/")
        head, arg = parts[0], (parts[1] if len(parts) > 1 else "")
        if head == "echo":
            self.reply(200, (self.headers.get("Content-Type", "") + "\n").encode() + body)
        elif head == "form":
            try:
                pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=bool(body),
                                               encoding="utf-8", errors="strict")
            except (ValueError, UnicodeDecodeError) as e:
                self.reply(400, str(e).encode())
                return
            self.reply(200, json.dumps(pairs).encode())
        elif head == "status":
            code = int(arg)
            self.reply(code, b"" if code in (204, 304) else b"status body")
        elif head == "redirect":
            self.reply(int(arg), b"moved", [("Location", self.own_url("/landing"))])
        elif head == "landing":
            self.reply(200, b"landed POST")
        elif head == "sized":
            self.reply(200, pattern(int(arg)))
        elif head == "unsized":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(pattern(int(arg)))
            self.close_connection = True
        elif head == "chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            data = pattern(int(arg))
            for i in range(0, len(data), 1000):
                piece = data[i:i + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif head == "utf8":
            self.reply(200, "caf\u00e9 \u20ac".encode("utf-8"))
        elif head == "latin1":
            self.reply(200, "caf\u00e9".encode("latin-1"))
        elif head == "posts":
            with state["lock"]:
                self.reply(200, json.dumps(state["posts"], sort_keys=True).encode())
        elif head == "layoutupload":
            self.layout_upload(body)
        elif head == "lastupload":
            with state["lock"]:
                self.reply(200, json.dumps(state.get("upload", [])).encode())
        elif head == "uploadscore":
            self.score_upload(body)
        elif head == "jsoncheck":
            # A JSON text as Python's json module reads it: "ok " and the value written again.
            try:
                value = json.loads(body.decode("utf-8"))
            except (ValueError, UnicodeDecodeError) as e:
                self.reply(200, ("bad " + str(e)).encode())
                return
            self.reply(200, ("ok " + json.dumps(value, sort_keys=True)).encode())
        elif head == "lastscore":
            with state["lock"]:
                self.reply(200, json.dumps(state.get("score", {}), separators=(",", ":")).encode())
        elif head == "caldata":
            # A unit's calibration data: serials from 900000 on find the service refusing them.
            if arg.isdigit() and int(arg) >= 900000:
                self.reply(500, b"refused")
                return
            with state["lock"]:
                state["caldata"] = {"path": self.path, "type": self.headers.get("Content-Type", ""),
                                    "body": body.hex()}
            self.reply(200, b"kept")
        elif head == "velkora" and arg == "upload":
            self.scorecard_upload(body)
        elif head == "testlogin":
            pairs = dict(urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, encoding="utf-8"))
            self.reply(200, b"1 welcome" if pairs.get("password") == SCORECARD_PASSWORD else b"0 unknown")
        elif head == "lastscorecard":
            # One part of the last card kept: "card" (its text), "fields" and "email" (joined by ",").
            with state["lock"]:
                value = state.get("scorecard", {}).get(arg, "")
            self.reply(200, (",".join(value) if isinstance(value, list) else str(value)).encode("utf-8"))
        elif head == "lastcaldata":
            with state["lock"]:
                self.reply(200, json.dumps(state.get("caldata", {}), sort_keys=True).encode())
        else:
            self.reply(404, b"not here")

    def layout_upload(self, body):
        pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, encoding="utf-8")
        with self.server.state["lock"]:
            self.server.state["upload"] = pairs
        name = dict(pairs).get("filename", "")
        if name.startswith("refused"):
            self.reply(500, b"refused")
        elif name.startswith("badtoken"):
            self.reply(200, b"x&t=1 \"/c calc\"")
        else:
            self.reply(200, b"Ab3_x-9\r\n")


    def score_upload(self, body):
        # A score upload: one form field "data", a JSON object whose keys are kept in order, or an
        # array of them.
        try:
            pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True,
                                           encoding="utf-8", errors="strict")
            document = json.loads(dict(pairs)["data"], object_pairs_hook=lambda items: items)
        except (ValueError, KeyError, UnicodeDecodeError) as e:
            self.reply(400, str(e).encode())
            return
        if document and isinstance(document[0], list):
            document = document[0]  # an array of score entries (competitions): the first
        values = dict(document)
        record = {
            "fields": [name for name, _ in pairs],
            "keys": [key for key, _ in document],
            "layout": values.get("layout"),
            "shooter": dict(values["shooter"]).get("name") if "shooter" in values else None,
            "content_type": self.headers.get("Content-Type", ""),
            "https": self.server.tls,
        }
        with self.server.state["lock"]:
            self.server.state["score"] = record
        self.reply(200, b"OK")


    def scorecard_upload(self, body):
        # An online score card: the form's fields email, password and json; the card is kept as
        # its compact text with the members in the order sent. "-" refuses a wrong password; an
        # e-mail beginning "slow" is answered after 3 s.
        try:
            pairs = urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True,
                                           encoding="utf-8", errors="strict")
            values = dict(pairs)
            card = json.loads(values["json"], object_pairs_hook=Members)
        except (ValueError, KeyError, UnicodeDecodeError) as e:
            self.reply(400, str(e).encode())
            return
        if values.get("email", "").startswith("slow"):
            time.sleep(3)
        with self.server.state["lock"]:
            self.server.state["scorecard"] = {"fields": [name for name, _ in pairs], "email": values.get("email"),
                                              "card": compact(card), "https": self.server.tls}
        if values.get("password") != SCORECARD_PASSWORD:
            self.reply(200, b"-login refused")
        else:
            self.reply(200, b"OK")


class Members(list):
    """A JSON object's members in the order read, repeated names kept."""


def compact(value):
    if isinstance(value, Members):
        return "{" + ",".join(json.dumps(k) + ":" + compact(v) for k, v in value) + "}"
    if isinstance(value, list):
        return "[" + ",".join(compact(v) for v in value) + "]"
    return json.dumps(value)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that stops reading (a reply over its limit, a refused certificate) is part of
        # the tests; anything else is reported in one line.
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, ssl.SSLError)):
            sys.stderr.write("web_test_servers: %s: %r\n" % (self.name, error))


def start_server(name, state, crl_path, context=None):
    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.name = name
    server.state = state
    server.crl_path = crl_path
    server.crl = b""
    server.tls = context is not None
    if context:
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def openssl(*args):
    subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder, crl_url):
    ca_key, ca_pem = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    with open(os.path.join(folder, "index.txt"), "w"):
        pass
    with open(os.path.join(folder, "crlnumber"), "w") as f:
        f.write("1000\n")
    config = os.path.join(folder, "ca.cnf")
    with open(config, "w") as f:
        f.write("[ca]\ndefault_ca=test\n[test]\ndatabase=%s\ncrlnumber=%s\ndefault_md=sha256\ndefault_crl_days=2\n"
                % (os.path.join(folder, "index.txt"), os.path.join(folder, "crlnumber")))
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_pem, "-days", "2",
            "-subj", "/CN=Velkora Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("ca", "-config", config, "-gencrl", "-keyfile", ca_key, "-cert", ca_pem,
            "-out", os.path.join(folder, "ca.crl.pem"))
    openssl("crl", "-in", os.path.join(folder, "ca.crl.pem"), "-outform", "der", "-out", os.path.join(folder, "ca.crl"))
    openssl("x509", "-in", ca_pem, "-outform", "der", "-out", os.path.join(folder, "ca.der"))

    def leaf(name, common_name, alt_names):
        key, csr, pem = (os.path.join(folder, name + ext) for ext in (".key", ".csr", ".pem"))
        ext = os.path.join(folder, name + ".ext")
        with open(ext, "w") as f:
            f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                    "crlDistributionPoints=URI:%s\n" % (alt_names, crl_url))
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=" + common_name)
        openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial", "-out", pem,
                "-days", "2", "-extfile", ext)
        return pem, key

    trusted = leaf("trusted", "127.0.0.1", "DNS:127.0.0.1,IP:127.0.0.1")
    wrong_name = leaf("wrongname", "other.velkora.example", "DNS:other.velkora.example")
    self_key, self_pem = os.path.join(folder, "self.key"), os.path.join(folder, "self.pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self_key, "-out", self_pem, "-days", "2",
            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=DNS:127.0.0.1,IP:127.0.0.1")
    return trusted, wrong_name, (self_pem, self_key)


def tls_context(pair):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(*pair)
    return context


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    folder = tempfile.mkdtemp(prefix="vk-web-test-")
    servers = []
    child = None
    try:
        state = {"lock": threading.Lock(), "posts": {}}
        # A path of its own each run: revocation lists fetched before stay in Wine's cache.
        crl_path = "/crl/%s.crl" % secrets.token_hex(8)
        plain = start_server("http", state, crl_path)
        servers.append(plain)
        trusted, wrong_name, untrusted = make_certificates(
            folder, "http://127.0.0.1:%d%s" % (plain.server_address[1], crl_path))
        with open(os.path.join(folder, "ca.crl"), "rb") as f:
            plain.crl = f.read()
        secure = start_server("https", state, crl_path, tls_context(trusted))
        wrong = start_server("wrongname", state, crl_path, tls_context(wrong_name))
        stranger = start_server("untrusted", state, crl_path, tls_context(untrusted))
        servers += [secure, wrong, stranger]

        env = dict(os.environ)
        for name in list(env):
            if name.lower() in ("http_proxy", "https_proxy", "all_proxy", "no_proxy"):
                del env[name]
        env.update({
            "VELKORA_WEB_HTTP_PORT": str(plain.server_address[1]),
            "VELKORA_WEB_HTTPS_PORT": str(secure.server_address[1]),
            "VELKORA_WEB_WRONG_NAME_PORT": str(wrong.server_address[1]),
            "VELKORA_WEB_UNTRUSTED_PORT": str(stranger.server_address[1]),
            "VELKORA_WEB_TEST_CA": windows_path(os.path.join(folder, "ca.der")),
        })
        child = subprocess.Popen(sys.argv[1:], env=env, start_new_session=True)
        try:
            return child.wait(timeout=TIME_LIMIT_S)
        except subprocess.TimeoutExpired:
            sys.stderr.write("web_test_servers: the program did not end within %d s\n" % TIME_LIMIT_S)
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            return 1
    finally:
        for server in servers:
            server.shutdown()
            server.server_close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
