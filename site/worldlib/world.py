"""What the site remembers while the world runs: its files and grants, signed storage
addresses, sessions and their cookies, the request log and the fault switches.

A file's bytes are made when it is first asked for; the large file's as they are sent. Storage
addresses are signed with a secret made for this run.
"""

import hashlib
import hmac
import json
import os
import secrets
import threading
import time
import urllib.parse

from . import data, faults, packages

LARGE_KEY = "test/large-1GiB.bin"
LARGE_SIZE = 1 << 30
CHUNK = 1 << 20
URL_LIFETIME = 900  # seconds a storage address stays valid
COOKIE_DAYS = 14


def _large_block():
    out, seed = bytearray(), b"tindle demo world large file"
    while len(out) < CHUNK:
        seed = hashlib.sha256(seed).digest()
        out += seed
    return bytes(out[:CHUNK])


class Body:
    """A response body: bytes, or a size with a function giving bytes for a range."""

    def __init__(self, content=None, size=None, reader=None):
        self.content = content
        self.size = len(content) if content is not None else size
        self.reader = reader

    def read(self, start, end):
        if self.content is not None:
            return self.content[start:end]
        return self.reader(start, end)


class StoredFile:
    def __init__(self, name, ctype, make):
        self.name, self.ctype, self._make, self._body = name, ctype, make, None
        self.lock = threading.Lock()

    def body(self):
        with self.lock:
            if self._body is None:
                self._body = self._make()
            return self._body


class World:
    """Everything the site remembers while the world runs."""

    def __init__(self, settings, state_dir):
        self.s = settings
        self.state_dir = state_dir
        self.secret = secrets.token_bytes(32)
        self.lock = threading.Lock()
        self.drop_connections = None  # set by the server: ends the connections clients keep open to some hosts
        self.sessions = {}   # token -> dict(login, expires, logout, ended)
        self.pending = {}    # second-factor nonce -> dict(login, redirect, remember)
        self.registrations = []
        self.requests = []
        self.seq = 0
        self.faults = faults.FaultTable()
        self.hub_versions = list(data.HUB_VERSIONS)
        self.stopping = threading.Event()
        self.log_file = open(os.path.join(state_dir, "requests.log"), "a", encoding="utf-8")
        self.cookie_hash = hashlib.md5(("https://" + settings.site).encode()).hexdigest()
        self._files = {}
        self._large = {}
        self._build_objects()

    # --- objects ---------------------------------------------------------------------------

    def _build_objects(self):
        maker = packages.maker_identity()
        grants = []
        for pid, version, arch in data.INSTALLERS:
            name = data.installer_name(pid, version, arch)
            key = "releases/%s/%s" % (pid, name)
            self._files[key] = StoredFile(name, "application/octet-stream",
                                          lambda p=pid, v=version, a=arch: packages.product_package(p, v, a, maker))
            grant_id = "%s-%s%s" % (pid, version, "-" + arch if arch else "")
            grants.append({"id": grant_id, "key": key, "grant": {
                "product": pid, "kind": "installer", "version": version, "architecture": arch}})
        for e in data.EFFECTS:
            key = "effects/" + e["archive"]
            self._files[key] = StoredFile(e["archive"], "application/zip", lambda e=e: packages.effect_archive(e))
            if e.get("fetchGrant"):
                grants.append({"id": "%s-%s" % (e["product"], e["version"]), "key": key, "grant": {
                    "product": e["product"], "kind": "installer", "version": e["version"],
                    "architecture": e["architecture"]}})
        for pid, kind, version, name, ctype in data.OTHER_FILES:
            key = "files/%s/%s" % (pid, name)
            self._files[key] = StoredFile(name, ctype, lambda n=name: packages.other_file(n))
            grants.append({"id": "%s-%s-%s" % (pid, kind, version), "key": key, "grant": {
                "product": pid, "kind": kind, "version": version}})
        # Spread the grants over both storage hosts and both address forms.
        for i, g in enumerate(grants):
            g["via"] = i % 4
        self.grants = grants
        self.effects = {(e["productID"], e["downloadID"]): ("effects/" + e["archive"], i % 4)
                        for i, e in enumerate(data.EFFECTS)}

    def large(self, size=LARGE_SIZE):
        """The large file, 1 GiB unless a smaller size is asked for; its bytes are made as they are sent."""
        if size not in self._large:
            block = _large_block()

            def reader(start, end):
                if start % CHUNK == 0 and end - start == CHUNK:
                    return block
                out = bytearray()
                while start < end:
                    off = start % CHUNK
                    n = min(CHUNK - off, end - start)
                    out += block[off:off + n]
                    start += n
                return bytes(out)
            self._large[size] = StoredFile("large-1GiB.bin", "application/octet-stream",
                                           lambda: Body(size=size, reader=reader))
        return self._large[size]

    def stored(self, key, size=LARGE_SIZE):
        if key == LARGE_KEY:
            return self.large(size)
        return self._files.get(key)

    def hub_file(self, path):
        for v in self.hub_versions:
            if path.lower() == ("/hub/macos/" + data.hub_installer_name(v)).lower():
                return StoredFile(data.hub_installer_name(v), "application/octet-stream",
                                  lambda v=v: packages.hub_package(v, packages.maker_identity()))
        return None

    def storage_url(self, key, via, extra=None):
        """A signed storage address: via 0/2 virtual-host form, 1/3 path form; 0/1 first host."""
        host = self.s.storage[via // 2 % 2]
        expires = str(int(time.time()) + URL_LIFETIME)
        query = {"X-Tindle-Expires": expires, "X-Tindle-Signature": self.sign(key, expires)}
        query.update(extra or {})
        q = urllib.parse.urlencode(query)
        quoted = urllib.parse.quote(key)
        if via % 2 == 0:
            return "https://%s.%s/%s?%s" % (data.BUCKET, host, quoted, q)
        return "https://%s/%s/%s?%s" % (host, data.BUCKET, quoted, q)

    def sign(self, key, expires):
        return hmac.new(self.secret, ("%s\n%s" % (key, expires)).encode(), hashlib.sha256).hexdigest()

    # --- sessions --------------------------------------------------------------------------

    def new_session(self, login, remember):
        token = secrets.token_hex(16)
        expires = int(time.time()) + COOKIE_DAYS * 86400
        with self.lock:
            self.sessions[token] = {"login": login, "expires": expires, "logout": secrets.token_hex(5),
                                    "ended": None, "remember": remember, "created": time.time()}
        return token, expires

    def cookie_names(self):
        return "wordpress_logged_in_" + self.cookie_hash, "wordpress_sec_" + self.cookie_hash

    def session_cookies(self, login, token, expires, remember):
        value = "%s|%d|%s|%s" % (login, expires, token, self.sign(login + token, str(expires))[:16])
        value = urllib.parse.quote(value, safe="")
        tail = "; Expires=%s" % time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(expires)) if remember else ""
        logged_in, sec = self.cookie_names()
        return ["%s=%s; Path=/; Secure; HttpOnly%s" % (logged_in, value, tail),
                "%s=%s; Path=/wp-admin; Secure; HttpOnly%s" % (sec, value, tail)]

    def expired_cookies(self):
        gone = "; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=0"
        logged_in, sec = self.cookie_names()
        return ["%s=; Path=/; Secure; HttpOnly%s" % (logged_in, gone),
                "%s=; Path=/wp-admin; Secure; HttpOnly%s" % (sec, gone)]

    def session_for(self, cookie_header):
        """(token, session) for the request's session cookie, or (None, None)."""
        jar = {}
        for part in (cookie_header or "").split(";"):
            name, _, value = part.strip().partition("=")
            jar.setdefault(name, value)
        for name in self.cookie_names():
            value = urllib.parse.unquote(jar.get(name, ""))
            fields = value.split("|")
            if len(fields) != 4:
                continue
            token = fields[2]
            with self.lock:
                s = self.sessions.get(token)
                if s and s["ended"] is None and s["expires"] > time.time():
                    return token, s
        return None, None

    def end_sessions(self, reason):
        with self.lock:
            for s in self.sessions.values():
                if s["ended"] is None:
                    s["ended"] = reason

    # --- request log -----------------------------------------------------------------------

    def record(self, entry):
        with self.lock:
            self.seq += 1
            entry["seq"] = self.seq
            self.requests.append(entry)
            del self.requests[:-20000]
        return entry

    def flush(self, entry):
        with self.lock:
            self.log_file.write(json.dumps(entry, sort_keys=True) + "\n")
            self.log_file.flush()

