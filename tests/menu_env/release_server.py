#!/usr/bin/env python3
"""Local HTTPS stand-in for the update check's three release sources.

release_server.py --dir DIR [--ca-helper CMD...] -- TEST CMD...

Makes a test CA and a certificate for localhost and 127.0.0.1 in DIR, serves
HTTPS on 127.0.0.1:443, runs the CA helper (under Wine: puts the CA into the
prefix's root store) and then the test, and ends with the test's exit code.

The test says what to answer by writing DIR/scenario.txt; every request reads
it anew. One line per path: "PATH ACTION [REST]" with the actions
  body TEXT       200 with TEXT as the body
  rawbody TEXT    the same, with the escapes \\n, \\r, \\t and \\xHH in TEXT read as bytes
  redirect URL    302 with URL as the Location
  status CODE     that status, no body
  silent          the request is read and never answered
Paths not named get 404. Each request is appended to DIR/requests.txt as
"PATH<TAB>Accept<TAB>User-Agent".
"""
import codecs
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

HOST, PORT = "127.0.0.1", 443


def make_certificates(d):
    ca_key, ca_pem, ca_der = (os.path.join(d, n) for n in ("ca.key", "ca.pem", "ca.der"))
    key, csr, pem, ext = (os.path.join(d, n) for n in ("server.key", "server.csr", "server.pem", "server.ext"))
    run = lambda *a: subprocess.run(a, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Made once and kept: a new CA each run would pile up roots of one name.
    if all(os.path.exists(p) for p in (ca_der, key, pem)):
        return pem, key, ca_der
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_pem,
        "-days", "30", "-subj", "/CN=Lumicade Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "x509", "-in", ca_pem, "-outform", "DER", "-out", ca_der)
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
        "-out", pem, "-days", "30", "-extfile", ext)
    return pem, key, ca_der


def scenario(d):
    rules = {}
    try:
        with open(os.path.join(d, "scenario.txt"), encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\r\n")
                if not line.strip():
                    continue
                parts = line.split(" ", 2)
                rules[parts[0]] = (parts[1] if len(parts) > 1 else "status",
                                   parts[2] if len(parts) > 2 else "")
    except OSError:
        pass
    return rules


def handler_for(d, stop):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def do_GET(self):
            with open(os.path.join(d, "requests.txt"), "a", encoding="utf-8") as f:
                f.write("%s\t%s\t%s\n" % (self.path, self.headers.get("Accept", ""),
                                          self.headers.get("User-Agent", "")))
            action, rest = scenario(d).get(self.path, ("status", "404"))
            if action == "silent":
                # Held open until the client gives up (or the run ends).
                end = time.time() + 20
                while time.time() < end and not stop.is_set():
                    time.sleep(0.05)
                self.close_connection = True
                return
            body = b""
            headers = []
            if action in ("body", "rawbody"):
                body = rest.encode("utf-8")
                if action == "rawbody":
                    body = codecs.escape_decode(body)[0]
                status = 200
                headers.append(("Content-Type", "application/json"))
            elif action == "redirect":
                status = 302
                headers.append(("Location", rest))
            else:
                status = int(rest or "404")
            self.send_response(status)
            for k, v in headers:
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True

    return Handler


def main():
    args = sys.argv[1:]
    if "--" not in args or args[0] != "--dir":
        print(__doc__)
        return 2
    sep = args.index("--")
    d = args[1]
    helper = []
    if len(args) > 2 and args[2] == "--ca-helper":
        helper = args[3:sep]
    test = args[sep + 1:]
    os.makedirs(d, exist_ok=True)
    for n in ("scenario.txt", "requests.txt"):
        if os.path.exists(os.path.join(d, n)):
            os.remove(os.path.join(d, n))
    pem, key, ca_der = make_certificates(d)

    stop = threading.Event()
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    http.server.ThreadingHTTPServer.daemon_threads = True
    try:
        server = http.server.ThreadingHTTPServer((HOST, PORT), handler_for(d, stop))
    except OSError as e:
        print("release_server: cannot listen on %s:%d (%s); run as root or allow the port "
              "(sysctl net.ipv4.ip_unprivileged_port_start=443)" % (HOST, PORT, e))
        return 1
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    env = dict(os.environ, LUMICADE_RELEASE_SERVER_DIR=d)
    try:
        if helper:
            r = subprocess.run(helper + [ca_der], env=env)
            if r.returncode != 0:
                print("release_server: the CA helper failed (%d)" % r.returncode)
                return 1
        return subprocess.run(test, env=env).returncode
    finally:
        stop.set()
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    sys.exit(main())
