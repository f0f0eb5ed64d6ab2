"""File hosts' routes: object storage (signed addresses only), the release host's Hub
installers, and the one file on the host outside the trusted set.
"""

import hashlib
import hmac
import time
import urllib.parse

from . import data, faults
from .ranges import parse_range
from .world import LARGE_SIZE, Body


class Storage:
    """Routes of the storage, release and outside hosts; mixed into the request handler."""

    def serve_file(self, stored):
        f = self.fault("large")
        if f is not None:
            stored = self.world.large()
        body = stored.body()
        if not isinstance(body, Body):
            body = Body(body)
        f = self.fault("tamper")
        if f is not None and body.content is not None:
            body = Body(faults.tamper(body.content, stored.name, f))
        digest = hashlib.sha256(stored.name.encode() + str(body.size).encode()).hexdigest()[:32]
        if self.fault("changed") is not None:
            digest += "-changed"  # as if the file had been replaced since it was first asked for
        etag, modified = '"%s"' % digest, "Mon, 01 Jan 2024 00:00:00 GMT"
        headers = [("Accept-Ranges", "bytes"), ("ETag", etag), ("Last-Modified", modified),
                   ("Content-Disposition", 'attachment; filename="%s"' % stored.name)]
        asked = self.headers.get("Range")
        rng = parse_range(asked, body.size)
        condition = self.headers.get("If-Range")
        if rng is not None and condition is not None and condition not in (etag, modified):
            rng = None  # If-Range: the file is not the one the range belongs to, so all of it
        f = self.fault("range") if asked else None
        if f is not None:
            how = f.get("how", "ignore")
            if how == "ignore":
                rng = None
            elif how == "refuse":
                rng = "invalid"
            elif how == "mismatch" and rng not in (None, "invalid"):
                # A part that starts elsewhere than asked.
                rng = (max(0, rng[0] - 1000), body.size)
        if rng == "invalid":
            self.body_range = (0, 0)
            return self.send(416, b"", stored.ctype, headers + [("Content-Range", "bytes */%d" % body.size)])
        if rng is not None:
            self.body_range = rng
            return self.send(206, None, stored.ctype,
                             headers + [("Content-Range", "bytes %d-%d/%d" % (rng[0], rng[1] - 1, body.size))], file_body=body)
        self.send(200, None, stored.ctype, headers, file_body=body)

    def storage_error(self, status, code, message):
        xml = ('<?xml version="1.0" encoding="UTF-8"?>\n<Error><Code>%s</Code><Message>%s</Message></Error>\n' % (code, message))
        self.send(status, xml, "application/xml")

    def route_storage(self):
        s = self.world.s
        path = urllib.parse.unquote(self.route_path)
        if self.host.startswith(data.BUCKET + "."):
            key = path[1:]
        elif path.startswith("/" + data.BUCKET + "/"):
            key = path[len(data.BUCKET) + 2:]
        else:
            return self.storage_error(404, "NoSuchBucket", "The specified bucket does not exist")
        if self.command not in ("GET", "HEAD"):
            return self.storage_error(405, "MethodNotAllowed", "The specified method is not allowed")
        expires = self.q("X-Tindle-Expires")
        signature = self.q("X-Tindle-Signature")
        if not expires or not hmac.compare_digest(signature, self.world.sign(key, expires)):
            return self.storage_error(403, "AccessDenied", "Request signature does not match")
        if int(expires) < time.time():
            return self.storage_error(403, "AccessDenied", "Request has expired")
        size = int(self.q("X-Tindle-Size", "0") or 0)
        stored = self.world.stored(key, min(size, LARGE_SIZE) if size > 0 else LARGE_SIZE)
        if stored is None:
            return self.storage_error(404, "NoSuchKey", "The specified key does not exist.")
        self.serve_file(stored)

    def route_release(self):
        stored = self.world.hub_file(self.route_path)
        if stored is None:
            return self.send(404, "Not Found\n", "text/plain")
        self.serve_file(stored)

    def route_outside(self):
        if self.route_path == "/tindle-hub/":
            return self.release_page()  # the foreign-redirect fault's copy of the release page
        self.send(200, b"a file from outside the trusted hosts\n", "application/octet-stream",
                  headers=[("Content-Disposition", 'attachment; filename="outside.pkg"')])
