#!/usr/bin/env python3
"""A small HTTP server on loopback for tests that need real answers: fixed routes, counted requests.

Prints its port on the first line of standard output, then serves until killed.
"""
import http.server
import json
import os
import sys
import threading
import time
from urllib.parse import unquote

# Served byte for byte, so tests can check that the stored copy is exact.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "remote-catalogue.json"), "rb") as f:
    CATALOGUE = f.read()

DUPLICATE = json.dumps([
    {"id": "kelphall", "name": "Kelp Hall", "category": "Instrument", "bundle": "", "alias": ""},
    {"id": "kelphall", "name": "Kelp Hall Again", "category": "Instrument", "bundle": "", "alias": ""},
]).encode()

# The catalogue padded with trailing spaces (still valid JSON) to the largest size a catalogue
# may have, and to one byte more.
LARGEST_ALLOWED = 1_048_576
LARGEST = CATALOGUE + b" " * (LARGEST_ALLOWED - len(CATALOGUE))
OVERSIZED = LARGEST + b" "


def pattern(size):
    """Bytes that differ from place to place, so a misplaced block shows."""
    return bytes((i * 7 + i // 251) % 256 for i in range(size))


def query(path):
    return dict((k, unquote(v)) for k, v in (item.split("=", 1) for item in path.split("?", 1)[1].split("&") if "=" in item)) if "?" in path else {}


counts = {}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/count":
            wanted = self.path.split("?", 1)[1] if "?" in self.path else ""
            with lock:
                return self.answer(200, str(counts.get(wanted, 0)).encode())
        with lock:
            counts[path] = counts.get(path, 0) + 1

        json_type = [("Content-Type", "application/json")]
        if path == "/catalogue/ok":
            return self.answer(200, CATALOGUE, json_type)
        if path == "/catalogue/slow-ok":
            time.sleep(0.5)
            return self.answer(200, CATALOGUE, json_type)
        if path == "/catalogue/stall":
            time.sleep(5)
            return self.answer(200, CATALOGUE, json_type)
        if path == "/catalogue/redirect":
            return self.answer(302, b"", [("Location", "/catalogue/ok")])
        if path == "/catalogue/duplicate":
            return self.answer(200, DUPLICATE, json_type)
        if path == "/catalogue/empty":
            return self.answer(200, b"", json_type)
        if path == "/catalogue/status-203":
            return self.answer(203, CATALOGUE, json_type)
        if path == "/catalogue/status-204":
            self.send_response(204)
            self.end_headers()
            return
        if path == "/catalogue/largest":
            return self.answer(200, LARGEST, json_type)
        if path == "/catalogue/oversized":
            return self.answer(200, OVERSIZED, json_type)

        # Pages for the web view layer.
        html_type = [("Content-Type", "text/html; charset=UTF-8")]
        if path == "/web/page":
            body = (b"<html><body><p id='text'>Plain page</p>"
                    b"<script>window.pageValue = 'page world';</script></body></html>")
            return self.answer(200, body, html_type + [("Set-Cookie", "session=abc123; Path=/web")])
        if path == "/web/second":
            return self.answer(200, b"<html><body>Second page</body></html>", html_type)
        if path == "/web/attachment":
            return self.answer(200, b"file bytes", [("Content-Type", "application/octet-stream"),
                                                     ("Content-Disposition", "attachment; filename=a.bin")])
        if path == "/web/stall":
            time.sleep(30)
            return self.answer(200, b"<html><body>late</body></html>", html_type)
        if path.startswith("/download/"):
            return self.download(path[len("/download/"):], query(self.path))
        return self.answer(404, b"not here", [("Content-Type", "text/plain")])

    def download(self, kind, params):
        """Files for the download layer: plain, unsized, redirected, cut, stalled, empty, pages."""
        size = int(params.get("size", "1000"))
        body = pattern(size)
        octets = [("Content-Type", "application/octet-stream")]
        if kind == "file":
            return self.answer(200, body, octets)
        if kind == "named":
            return self.answer(200, body, octets + [("Content-Disposition", params.get("disposition", ""))])
        if kind == "echo":
            return self.answer(200, (self.headers.get("Cookie") or "").encode(), octets)
        if kind == "redirect":
            return self.answer(int(params.get("status", "302")), b"moved", [("Location", params["to"])])
        if kind == "page":
            return self.answer(200, b"<html><body>Sign in</body></html>", [("Content-Type", "text/html; charset=UTF-8")])
        if kind == "empty":
            self.send_response(204)
            self.end_headers()
            return
        if kind == "unsized":
            # Chunked: the length is not known before the end.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, size, 65536):
                chunk = body[at:at + 65536]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.write(b"0\r\n\r\n")
            return
        if kind == "ranged":
            return self.ranged(body, params)
        if kind in ("cut", "stall"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            self.wfile.write(body[: size // 2])
            self.wfile.flush()
            if kind == "stall":
                time.sleep(30)
            self.close_connection = True
            return
        return self.answer(404, b"not here", [("Content-Type", "text/plain")])

    def ranged(self, body, params):
        """A file that honours Range and If-Range (ETag "v1", or etag=), counting each range asked as
        /range/<first byte>. cut=N: a whole-file answer closes after N bytes. how=ignore answers every
        request whole, how=mismatch gives a 206 from the first byte, how=refuse a 416."""
        size, etag = len(body), '"%s"' % params.get("etag", "v1")
        wanted, condition, how = self.headers.get("Range"), self.headers.get("If-Range"), params.get("how", "honour")
        tagged = [("Content-Type", "application/octet-stream"), ("ETag", etag), ("Accept-Ranges", "bytes")]
        if wanted and wanted.startswith("bytes=") and wanted.endswith("-") and how != "ignore":
            first = int(wanted[len("bytes="):-1])
            with lock:
                counts["/range/%d" % first] = counts.get("/range/%d" % first, 0) + 1
            if how == "refuse" or first >= size:
                return self.answer(416, b"", [("Content-Range", "bytes */%d" % size)])
            if how == "mismatch":
                return self.answer(206, body, tagged + [("Content-Range", "bytes 0-%d/%d" % (size - 1, size))])
            if condition == etag:
                return self.answer(206, body[first:], tagged + [("Content-Range", "bytes %d-%d/%d" % (first, size - 1, size))])
        cut = int(params.get("cut", "-1"))
        if cut < 0:
            return self.answer(200, body, tagged)
        self.send_response(200)
        for name, value in tagged:
            self.send_header(name, value)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        self.wfile.write(body[:cut])
        self.wfile.flush()
        self.close_connection = True


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
