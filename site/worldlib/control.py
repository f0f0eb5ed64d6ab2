"""The world's control endpoint: plain HTTP on another loopback port, for tests and worldctl.

Fault switches, the request log, sessions, accounts, registrations and the Hub versions the
release page offers.
"""

import json
import urllib.parse
from http.server import BaseHTTPRequestHandler

from . import data, faults


class Control(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    world = None

    def log_message(self, fmt, *args):
        pass

    def reply(self, status, obj):
        body = (json.dumps(obj, indent=1, sort_keys=True) + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def payload(self):
        n = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(n) if n else b""
        return json.loads(raw) if raw.strip() else {}

    def do_GET(self):
        w = self.world
        u = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(u.query)
        if u.path == "/health":
            return self.reply(200, {"ok": True})
        if u.path == "/faults":
            return self.reply(200, w.faults.list())
        if u.path == "/fault-kinds":
            return self.reply(200, sorted(faults.KINDS))
        if u.path == "/requests":
            since = int(q.get("since", ["0"])[0])
            with w.lock:
                out = [r for r in w.requests if r["seq"] > since
                       and ("route" not in q or r["route"] == q["route"][0])
                       and ("host" not in q or r["host"] == q["host"][0])]
            return self.reply(200, out)
        if u.path == "/sessions":
            with w.lock:
                return self.reply(200, [dict(v, token=k) for k, v in w.sessions.items()])
        if u.path == "/accounts":
            return self.reply(200, data.ACCOUNTS)
        if u.path == "/registrations":
            return self.reply(200, w.registrations)
        if u.path == "/hub-releases":
            return self.reply(200, {"versions": w.hub_versions})
        self.reply(404, {"error": "unknown path"})

    def do_POST(self):
        w = self.world
        try:
            body = self.payload()
        except ValueError:
            return self.reply(400, {"error": "body is not JSON"})
        if self.path == "/faults":
            try:
                items = body if isinstance(body, list) else [body]
                added = [w.faults.add(f) for f in items]
                # A certificate fault acts at the next handshake: connections kept open end now.
                for f in added:
                    if f["kind"] in faults.CERTIFICATE_KINDS and w.drop_connections:
                        w.drop_connections(f.get("host"))
                return self.reply(200, added)
            except faults.FaultError as err:
                return self.reply(400, {"error": str(err)})
        if self.path == "/sessions/expire":
            w.end_sessions("expired")
            return self.reply(200, {"ok": True})
        self.reply(404, {"error": "unknown path"})

    def do_PUT(self):
        w = self.world
        if self.path == "/hub-releases":
            body = self.payload()
            w.hub_versions = [str(v) for v in body.get("versions", [])]
            return self.reply(200, {"versions": w.hub_versions})
        self.reply(404, {"error": "unknown path"})

    def do_DELETE(self):
        w = self.world
        if self.path == "/faults":
            w.faults.clear()
            return self.reply(200, [])
        if self.path.startswith("/faults/"):
            return self.reply(200, {"removed": w.faults.remove(int(self.path.rsplit("/", 1)[1]))})
        if self.path == "/requests":
            with w.lock:
                w.requests.clear()
            return self.reply(200, [])
        self.reply(404, {"error": "unknown path"})
