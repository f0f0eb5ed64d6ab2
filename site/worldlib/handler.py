"""The request handler every host shares: one HTTPS server answers them all, routed by Host.

A request is read, named by its route, logged, checked against the fault switches and then
answered by route_<route> of the host's routes (shop.py, storage.py). Answers go out through
send(), which is where the body faults (truncate, cut, stall-body, unsized) take effect.
"""

import json
import os
import socket
import ssl
import struct
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler

from . import data, faults
from .pages import e, login_form, page
from .settings import OUTSIDE_HOST
from .world import CHUNK, Body


class Handler(BaseHTTPRequestHandler):
    """What every host's routes share: reading and routing a request, its log entry, faults, answers."""

    protocol_version = "HTTP/1.1"
    server_version = "nginx"
    sys_version = ""
    world = None  # set by main()

    def log_message(self, fmt, *args):
        pass

    # --- plumbing --------------------------------------------------------------------------

    def do_GET(self):
        self.handle_any()

    def do_HEAD(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        w = self.world
        self.host = (self.headers.get("Host") or "").lower().rsplit(":", 1)[0] if not (self.headers.get("Host") or "").startswith("[") else ""
        parsed = urllib.parse.urlsplit(self.path)
        self.route_path = parsed.path
        self.query = urllib.parse.parse_qs(parsed.query, keep_blank_values=True)
        self.form = {}
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        if raw and "application/x-www-form-urlencoded" in (self.headers.get("Content-Type") or ""):
            self.form = urllib.parse.parse_qs(raw.decode("utf-8", "replace"), keep_blank_values=True)
        self.route = self.classify()
        self.entry = w.record({
            "time": time.time(), "method": self.command, "host": self.host, "path": self.path,
            "route": self.route, "headers": {k: v for k, v in self.headers.items()},
            "form": {k: v[0] for k, v in self.form.items()}, "status": None, "sent": 0, "fault": None,
            # A client that went on after a certificate fault's handshake: what it sent is here.
            "certificate": getattr(self.request, "certificate_fault", None)})
        self.sent_status = None
        try:
            if not self.apply_request_faults():
                getattr(self, "route_" + self.route.replace("-", "_"))()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True
        finally:
            self.entry["status"] = self.sent_status
            w.flush(self.entry)

    def q(self, name, default=""):
        return self.query.get(name, [default])[0]

    def f(self, name, default=""):
        return self.form.get(name, [default])[0]

    def fault(self, kind):
        f = self.world.faults.take(kind, self.route, self.host, self.path)
        if f is not None:
            self.entry["fault"] = f["kind"]
        return f

    def send(self, status, body=b"", ctype="text/html; charset=UTF-8", headers=(), file_body=None, extra_status=None):
        if isinstance(body, str):
            body = body.encode("utf-8")
        if file_body is None:
            file_body = Body(body)
        self.sent_status = status
        self.send_response(status, extra_status)
        if ctype:
            self.send_header("Content-Type", ctype)
        for k, v in headers:
            self.send_header(k, v)
        start, end = getattr(self, "body_range", (0, file_body.size))
        if status in (204, 304):
            pass
        elif status == 200 and self.route in faults.FILE_ROUTES and self.fault("unsized") is not None:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(end - start))
        self.end_headers()
        if self.command != "HEAD":
            self.write_body(file_body, start, end)

    def write_body(self, body, start, end):
        total = end - start
        truncate, cut, stall = self.fault("truncate"), self.fault("cut"), None
        stop_at = end
        if truncate is not None:
            stop_at = start + int(truncate.get("bytes", total // 2))
        elif cut is not None and cut.get("at") is not None:
            stop_at = max(start, int(cut["at"]))
        elif cut is not None:
            stop_at = start + int(cut.get("bytes", total // 2))
        else:
            stall = self.fault("stall-body")
            if stall is not None:
                stop_at = start + int(stall.get("bytes", total // 2))
        rate = int(self.q("X-Tindle-Rate", "0") or 0) if self.route == "storage" else 0
        pos, began = start, time.monotonic()
        while pos < min(stop_at, end):
            n = min(CHUNK if body.content is None else 256 * 1024, min(stop_at, end) - pos)
            self.wfile.write(body.read(pos, pos + n))
            pos += n
            self.entry["sent"] = pos - start
            if rate > 0:
                ahead = (pos - start) / rate - (time.monotonic() - began)
                if ahead > 0 and self.world.stopping.wait(ahead):
                    break
        self.wfile.flush()
        if pos >= end:
            return
        self.close_connection = True
        if stall is not None:
            self.world.stopping.wait(float(stall.get("seconds", 90)))
        if cut is not None and cut.get("seconds"):
            self.world.stopping.wait(float(cut["seconds"]))
        if cut is not None:
            # Abort without a TLS close_notify: the peer sees the connection reset.
            raw = self.connection
            raw.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            fd = socket.socket(fileno=os.dup(raw.fileno()))
            fd.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            fd.close()
            raw.close()
        else:
            try:
                self.connection.unwrap()
            except (ssl.SSLError, OSError, ValueError):
                pass

    def redirect(self, location, status=302, headers=()):
        self.send(status, page("Moved", '<p><a href="%s">Continue</a></p>' % e(location)),
                  headers=[("Location", location)] + list(headers))

    def html_page(self, title, content, status=200, headers=(), body_class="page"):
        self.send(status, page(title, content, body_class), headers=[("Cache-Control", "no-store")] + list(headers))

    def not_found(self):
        self.html_page("Page not found", "<h1>Oops! That page can&#8217;t be found.</h1>", 404, body_class="error404")

    # --- routing ---------------------------------------------------------------------------

    def classify(self):
        s, host, path = self.world.s, self.host, self.route_path
        if host in (s.site, "www." + s.site):
            if path == "/wp-content/plugins/tindle-hub-accounts/catalogue.json":
                return "catalogue"
            if path == "/wp-login.php":
                return "login"
            if path == "/wp-admin/admin-post.php":
                action = self.q("action") or ""
                known = {"tsh_entry": "entry", "tsh_library": "library", "tsh_register": "register",
                         "tsh_logout": "logout", "tsh_fetch": "fetch"}
                return known.get(action, "unknown-action")
            if path == "/my-account/downloads/":
                return "downloads"
            if path == "/my-account/":
                return "my-account"
            if path in ("/", ""):
                return "shop-download" if "download_file" in self.query else "home"
            if path == "/tindle-hub/":
                return "release-page"
            return "missing"
        if any(host == h or host == data.BUCKET + "." + h for h in s.storage):
            return "storage"
        if host == s.release:
            return "release"
        if host == OUTSIDE_HOST:
            return "outside"
        return "misdirected"

    def route_misdirected(self):
        self.html_page("Misdirected request", "<h1>421 Misdirected Request</h1>", 421)

    def apply_request_faults(self):
        f = self.fault("status")
        if f is not None:
            code = int(f.get("code", 500))
            if code in (204, 304):
                # Answers that carry no body and no type.
                self.send(code, b"", ctype=None)
                return True
            self.html_page("Error", "<h1>%d</h1><p>The server could not answer this request.</p>" % code, code,
                           headers=[("Retry-After", "30")] if code == 503 else ())
            return True
        f = self.fault("stall")
        if f is not None:
            if self.world.stopping.wait(float(f.get("seconds", 90))):
                self.close_connection = True
                return True
        if self.route in ("storage", "release", "fetch", "shop-download", "outside"):
            f = self.fault("html")
            if f is not None:
                self.html_page("Log in", login_form(self.world.s, "", ""), body_class="login")
                return True
            f = self.fault("json")
            if f is not None:
                self.send(200, json.dumps({"code": "rest_forbidden", "message": "Sorry, you are not allowed to do that."}),
                          "application/json; charset=UTF-8")
                return True
        return False

    def session(self):
        if self.fault("expired") is not None:
            return None, None
        return self.world.session_for(self.headers.get("Cookie"))
