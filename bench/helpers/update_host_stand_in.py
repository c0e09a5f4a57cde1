#!/usr/bin/env python3
"""The update host, hostile: serves HTTPS on 127.0.0.1:443 under every name
it is given a certificate for, a manifest that offers v99.0.0 and, as its
package, one of:
  bomb     a ZIP of a few MB that expands to 1.9 GB of zeros, no Vantle.app
  trickle  a 2 MB package sent a byte every 0.5 s
Every request is logged to stdout as "<seconds since start> <path>".
  update_host_stand_in.py CERT KEY bomb|trickle PACKAGE_CACHE_DIR
"""
import http.server
import os
import ssl
import sys
import threading
import time
import zipfile

cert, key, mode, cache = sys.argv[1:5]
start = time.monotonic()
ZIP = "Vantle-99.zip"
# The launch check offers an experimental build only: v99.0.0 is one.
MANIFEST = ('{"latest":"v0.0.1","experimental":"v99.0.0","releases":{"stable":{"zip":"s.zip"},'
            '"experimental":{"zip":"%s"}}}' % ZIP).encode()


def bomb_path():
    path = os.path.join(cache, "bomb.zip")
    if not os.path.exists(path):
        zeros = b"\0" * (1 << 20)
        with zipfile.ZipFile(path + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
            with archive.open("payload/zeros.bin", "w", force_zip64=True) as entry:
                for _ in range(1900 * 1000 * 1000 // len(zeros)):
                    entry.write(zeros)
        os.rename(path + ".part", path)
    return path


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        print("%.2f %s" % (time.monotonic() - start, self.path), flush=True)
        if self.path.endswith("/version.json"):
            return self.answer(200, MANIFEST, "application/json")
        # The package under whatever name the program asks for it.
        if not self.path.endswith(".zip"):
            return self.answer(404, b"<!DOCTYPE html><p>Not found</p>", "text/html")
        if mode == "bomb":
            with open(bomb_path(), "rb") as package:
                return self.answer(200, package.read(), "application/zip")
        body = b"PK\x03\x04" + b"\0" * (2_000_000 - 4)
        self.send_response(200)
        self.send_header("Content-Type", "application/zip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            for byte in body:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.5)
        except OSError:
            pass

    def answer(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


if mode == "bomb":
    bomb_path()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 443), Handler)
server.daemon_threads = True
tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
tls.load_cert_chain(cert, key)
server.socket = tls.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
