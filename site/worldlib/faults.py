"""Fault switches: ways the site can misbehave on purpose, for reliability tests.

A fault is a JSON object {"kind": K, ...}. Optional keys common to every kind:
  "route"  a route name, several joined by "|", or "*" (default: the kind's usual routes)
  "host"   only requests for this host
  "path"   only requests whose path and query contain this text
  "times"  answer only this many matching requests, then the fault is gone (default: unlimited)
The first active fault of a kind that matches a request applies.

Routes: catalogue, login, register, entry, library, logout, fetch, shop-download, downloads,
my-account, home, release-page, storage, release, outside, missing, unknown-action.
"""

import io
import os
import subprocess
import tempfile
import threading
import zipfile

from . import package_format

FILE_ROUTES = ("storage", "release")
DOWNLOAD_LINKS = ("fetch", "shop-download")

KINDS = {
    # kind: (default routes, parameters, what it does)
    "status": ("*", {"code": 500}, "answer with this HTTP status"),
    "stall": ("*", {"seconds": 90}, "wait this long before answering at all"),
    "stall-body": (FILE_ROUTES, {"bytes": None, "seconds": 90},
                   "send the headers and this many body bytes (default half), then go silent and close"),
    "truncate": (FILE_ROUTES, {"bytes": None},
                 "announce the full length, send this many bytes (default half), close cleanly"),
    "cut": (FILE_ROUTES, {"bytes": None, "at": None, "seconds": None},
            "send this many bytes (default half), or up to byte `at` of the file, then reset the connection "
            "(after `seconds`, so that a client that reads late still gets those bytes)"),
    "range": (FILE_ROUTES, {"how": "ignore"},
              "answer a request for part of a file wrongly: ignore (the whole file, 200), "
              "mismatch (206 with a part that starts elsewhere), refuse (416)"),
    "changed": (FILE_ROUTES, {}, "the file has another ETag, as if replaced since it was first asked for"),
    "unsized": (FILE_ROUTES, {}, "send a file without announcing its length; the end of the connection ends it"),
    "html": (FILE_ROUTES, {}, "answer a file request with a sign-in page (text/html)"),
    "json": (FILE_ROUTES, {}, "answer a file request with a JSON error (application/json)"),
    "foreign-redirect": (DOWNLOAD_LINKS, {"to": None},
                         "redirect a download link (or, with route release-page, the release page) to a host "
                         "outside the trusted set"),
    "tamper": (FILE_ROUTES, {"how": "byte"},
               "serve a changed file: byte (one byte flipped), member (zip without the expected package), "
               "unsigned (package without signature), signer (package signed by another developer), "
               "chain (maker named only as the second certificate)"),
    "expired": ("*", {}, "every session counts as ended (library 401)"),
    "no-content": (("downloads",), {}, "downloads page without the customer-area element"),
    "large": (DOWNLOAD_LINKS, {"rate": 0, "via": None, "size": None},
              "send download links to a 1 GiB file (rate: bytes per second, 0 = unlimited; size: fewer bytes); "
              "with route release-page, the release page padded with white space to that size"),
    "register-missing": (("register",), {"code": 404}, "the register action does not exist"),
    # Certificate faults act at the TLS handshake, before any request is read: they match the host
    # the client names (SNI; "host" may list several joined by "|"), never a route.
    "certificate-other-host": ("*", {}, "the handshake presents a certificate, from the world's CA, for another host name"),
    "certificate-expired": ("*", {}, "the handshake presents the right host's certificate from the world's CA, expired"),
    "certificate-untrusted": ("*", {}, "the handshake presents the right host's certificate from a CA nobody trusts"),
    "certificate-self-signed": ("*", {}, "the handshake presents a self-signed certificate for the right host"),
    "odd-form": (("login",), {"how": "foreign"},
                 "the sign-in form posts elsewhere: foreign (to the www host, another origin) or "
                 "formaction (its submit button overrides the action)"),
}

TAMPER_WAYS = ("byte", "member", "unsigned", "signer", "chain")
CERTIFICATE_KINDS = tuple(k for k in KINDS if k.startswith("certificate-"))
RANGE_WAYS = ("ignore", "mismatch", "refuse")


class FaultError(ValueError):
    pass


def parse(text):
    """'kind,key=value,...' as used on the command line."""
    parts = [p for p in text.split(",") if p]
    if not parts:
        raise FaultError("empty fault")
    out = {"kind": parts[0]}
    for p in parts[1:]:
        k, sep, v = p.partition("=")
        if not sep:
            raise FaultError("expected key=value in %r" % p)
        out[k] = int(v) if v.lstrip("-").isdigit() else v
    return out


class FaultTable:
    def __init__(self):
        self.lock = threading.Lock()
        self.items = []
        self.next_id = 1

    def add(self, f):
        if not isinstance(f, dict) or f.get("kind") not in KINDS:
            raise FaultError("unknown fault kind %r; kinds: %s" % (f.get("kind") if isinstance(f, dict) else f,
                                                                   ", ".join(sorted(KINDS))))
        if f["kind"] == "tamper" and f.get("how", "byte") not in TAMPER_WAYS:
            raise FaultError("tamper how must be one of " + ", ".join(TAMPER_WAYS))
        if f["kind"] in CERTIFICATE_KINDS and f.get("route", "*") != "*":
            raise FaultError("a certificate fault matches hosts (the handshake comes before any route)")
        if f["kind"] == "range" and f.get("how", "ignore") not in RANGE_WAYS:
            raise FaultError("range how must be one of " + ", ".join(RANGE_WAYS))
        f = dict(f)
        default_routes = KINDS[f["kind"]][0]
        route = f.get("route") or (default_routes if isinstance(default_routes, str) else "|".join(default_routes))
        f["route"] = route
        for k, v in KINDS[f["kind"]][1].items():
            if v is not None:
                f.setdefault(k, v)
        with self.lock:
            f["id"] = self.next_id
            self.next_id += 1
            self.items.append(f)
        return f

    def take(self, kind, route, host, path):
        with self.lock:
            for f in self.items:
                if f["kind"] != kind:
                    continue
                if f["route"] != "*" and route not in f["route"].split("|"):
                    continue
                if f.get("host") and f["host"] != host:
                    continue
                if f.get("path") and f["path"] not in path:
                    continue
                if "times" in f:
                    f["times"] -= 1
                    if f["times"] <= 0:
                        self.items.remove(f)
                f = dict(f)
                f.setdefault("applied", True)
                return f
        return None

    def take_certificate(self, server_name):
        """The first certificate fault for the host a client names in its handshake, counted like take()."""
        with self.lock:
            for f in self.items:
                if f["kind"] not in CERTIFICATE_KINDS:
                    continue
                if f.get("host") and server_name not in f["host"].split("|"):
                    continue
                if "times" in f:
                    f["times"] -= 1
                    if f["times"] <= 0:
                        self.items.remove(f)
                return dict(f)
        return None

    def list(self):
        with self.lock:
            return [dict(f) for f in self.items]

    def clear(self):
        with self.lock:
            self.items.clear()

    def remove(self, fid):
        with self.lock:
            before = len(self.items)
            self.items = [f for f in self.items if f["id"] != fid]
            return before - len(self.items)


# ---------------------------------------------------------------------------------------------
# Changed files


_others = {}
_others_lock = threading.Lock()


def other_identity(which):
    """Per-run identities that are not the maker's, under the demo root.

    "signer": another developer's installer certificate.
    "chain":  another developer's certificate issued by a CA that calls itself the maker, so the
              maker's name appears only as the second certificate of the chain.
    """
    with _others_lock:
        if which in _others:
            return _others[which]
        tmp = tempfile.mkdtemp(prefix="tindle-identity-")
        ident = package_format.IDENTITY

        def run(*args):
            subprocess.run([package_format.OPENSSL] + list(args), check=True, capture_output=True)

        def ext(text):
            path = os.path.join(tmp, "ext-%d.cnf" % len(os.listdir(tmp)))
            with open(path, "w") as f:
                f.write(text)
            return path

        leaf_ext = ext("basicConstraints=critical,CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
        leaf_subject = "/UID=Q7QX2M4K9D/CN=Developer ID Installer: Quillmark Audio (Q7QX2M4K9D)/O=Quillmark Audio/C=GB"
        key, csr, cert = (os.path.join(tmp, which + n) for n in (".key", ".csr", ".pem"))
        run("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", leaf_subject, "-keyout", key, "-out", csr)
        if which == "signer":
            run("x509", "-req", "-in", csr, "-CA", os.path.join(ident, "intermediate.pem"),
                "-CAkey", os.path.join(ident, "intermediate.key"), "-set_serial", "17", "-days", "3650",
                "-extfile", leaf_ext, "-out", cert)
            result = package_format.Identity(cert, key, [os.path.join(ident, "intermediate.pem")])
        else:
            ca_key, ca_csr, ca_cert = (os.path.join(tmp, "ca" + n) for n in (".key", ".csr", ".pem"))
            run("req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj",
                "/CN=Developer ID Installer: Hollin Tindle Ltd (HT4N6B8Q2Z)/O=Hollin Tindle Ltd/C=GB",
                "-keyout", ca_key, "-out", ca_csr)
            run("x509", "-req", "-in", ca_csr, "-CA", os.path.join(ident, "root.pem"),
                "-CAkey", os.path.join(ident, "root.key"), "-set_serial", "18", "-days", "3650",
                "-extfile", ext("basicConstraints=critical,CA:true,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n"),
                "-out", ca_cert)
            run("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-set_serial", "19", "-days", "3650",
                "-extfile", leaf_ext, "-out", cert)
            result = package_format.Identity(cert, key, [ca_cert])
        _others[which] = result
        return result


def _resign(pkg_bytes, how):
    unsigned_body = package_format.Package(pkg_bytes).signed_bytes
    if how == "unsigned":
        return package_format._finish(unsigned_body)
    signature = package_format.sign_detached(unsigned_body, other_identity(how))
    return package_format._finish(unsigned_body + package_format._member("Signature", signature))


def tamper(content, name, fault):
    how = fault.get("how", "byte")
    is_zip = name.lower().endswith(".zip")
    if how == "byte":
        out = bytearray(content)
        at = len(out) // 2
        if name.lower().endswith(".pkg"):
            try:
                # Inside the first payload file, so the archive still reads but its signature no longer matches.
                first = next(m for m in package_format.Package(content).members if m.name.startswith("Payload/"))
                at = first.offset_data + first.size // 2
            except (package_format.PackageError, StopIteration):
                pass
        out[at] ^= 0x5A
        return bytes(out)
    if is_zip:
        with zipfile.ZipFile(io.BytesIO(content)) as z:
            members = [(i.filename, z.read(i.filename)) for i in z.infolist()]
        changed = []
        for member, data in members:
            if member.endswith(".pkg"):
                if how == "member":
                    member = member[:-4] + "-renamed.pkg"
                else:
                    data = _resign(data, how)
            changed.append((member, data))
        return package_format.build_zip(changed)
    if how == "member":
        return content
    return _resign(content, how)
