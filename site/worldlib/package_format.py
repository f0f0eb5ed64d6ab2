"""The demo installer package format: building, signing, reading and verifying packages.

Linux has no installer package of its own, so the world uses this one:

A demo package (".pkg") is a POSIX ustar archive whose members are, in this order:
  "PackageInfo"        JSON: format, identifier, title, version, architecture
  "Payload/<path>"     the files to install, relative to the install root
                       (for example "Payload/Library/Audio/Plug-Ins/VST3/Swellforge.vst3/Contents/Info.plist")
  "Signature"          optional, and then the last member: a detached CMS signature (DER) over every
                       byte of the archive before this member's header, with the signer's chain
The archive ends with the usual two zero blocks, padded to whole 10240-byte records.

Every file is built deterministically (fixed member order, times, owners and modes, and an RSA
signature without signed attributes), so its bytes and SHA-256 digest never change.

Signatures are made with the demo identities in site/identity/ (the maker's certificate, under
the demo root); the files the world serves from them are in packages.py.
"""

import hashlib
import io
import json
import os
import subprocess
import tarfile
import tempfile
import zipfile

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDENTITY = os.path.join(HERE, "identity")
OPENSSL = "/usr/bin/openssl"

FORMAT = "tindle-demo-package 1"
# 2024-01-01 00:00:00 UTC: the time stamp of every member of every demo file.
EPOCH = 1704067200
ZIP_TIME = (2024, 1, 1, 0, 0, 0)


class Identity:
    """A signing certificate, its key and the certificates between it and the demo root."""

    def __init__(self, cert, key, chain):
        self.cert, self.key, self.chain = cert, key, chain


def maker_identity():
    return Identity(os.path.join(IDENTITY, "maker.pem"), os.path.join(IDENTITY, "maker.key"),
                    [os.path.join(IDENTITY, "intermediate.pem")])


def demo_root():
    return os.path.join(IDENTITY, "root.pem")


# ---------------------------------------------------------------------------------------------
# Building


def _member(name, content, mode=0o644):
    info = tarfile.TarInfo(name)
    info.size = len(content)
    info.mtime = EPOCH
    info.mode = mode
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    header = info.tobuf(format=tarfile.USTAR_FORMAT, encoding="utf-8", errors="strict")
    pad = (-len(content)) % tarfile.BLOCKSIZE
    return header + content + b"\0" * pad


def _finish(body):
    body += b"\0" * (2 * tarfile.BLOCKSIZE)
    return body + b"\0" * ((-len(body)) % tarfile.RECORDSIZE)


def sign_detached(content, identity):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "content")
        with open(src, "wb") as f:
            f.write(content)
        cmd = [OPENSSL, "cms", "-sign", "-binary", "-noattr", "-nosmimecap", "-md", "sha256",
               "-outform", "DER", "-in", src, "-signer", identity.cert, "-inkey", identity.key]
        for c in identity.chain:
            cmd += ["-certfile", c]
        return subprocess.run(cmd, check=True, capture_output=True).stdout


def build_package(info, payload, identity=None):
    """info: dict for PackageInfo; payload: list of (path, bytes, mode); identity: signer or None."""
    body = _member("PackageInfo", (json.dumps(dict(info, format=FORMAT), sort_keys=True, indent=1) + "\n").encode())
    for path, content, mode in payload:
        body += _member("Payload/" + path, content, mode)
    if identity is not None:
        body += _member("Signature", sign_detached(body, identity))
    return _finish(body)


def build_zip(members):
    """members: list of (name, bytes). Stored, not deflated: the bytes never depend on a zlib build."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
        for name, content in members:
            zi = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            zi.create_system = 3
            zi.external_attr = 0o100644 << 16
            zi.compress_type = zipfile.ZIP_STORED
            z.writestr(zi, content)
    return out.getvalue()


def sha256(content):
    return hashlib.sha256(content).hexdigest()



# ---------------------------------------------------------------------------------------------
# Reading and verifying


class PackageError(Exception):
    pass


class Package:
    """A parsed demo package. `signature` is None for an unsigned one."""

    def __init__(self, raw):
        self.raw = raw
        try:
            with tarfile.open(fileobj=io.BytesIO(raw), mode="r:") as t:
                self.members = t.getmembers()
                self._content = {m.name: t.extractfile(m).read() for m in self.members if m.isfile()}
        except (tarfile.TarError, OSError, EOFError) as e:
            raise PackageError("not a package (%s)" % e)
        names = [m.name for m in self.members]
        if not names or names[0] != "PackageInfo":
            raise PackageError("not a package (no PackageInfo)")
        try:
            self.info = json.loads(self._content["PackageInfo"])
        except ValueError:
            raise PackageError("not a package (unreadable PackageInfo)")
        if self.info.get("format") != FORMAT:
            raise PackageError("not a package (unknown format)")
        self.signature = None
        last = self.members[-1]
        # The archive's members without the end-of-archive blocks: what a signature covers.
        self.signed_bytes = raw[:last.offset_data + -(-last.size // tarfile.BLOCKSIZE) * tarfile.BLOCKSIZE]
        if "Signature" in names:
            if names.index("Signature") != len(names) - 1:
                raise PackageError("members follow the signature")
            sig = self.members[-1]
            self.signed_bytes = raw[:sig.offset]
            self.signature = self._content["Signature"]

    def payload(self):
        """(path relative to the install root, bytes, mode) for every payload file."""
        return [(m.name[len("Payload/"):], self._content[m.name], m.mode)
                for m in self.members if m.isfile() and m.name.startswith("Payload/")]


def _openssl(args, **kw):
    return subprocess.run([OPENSSL] + args, capture_output=True, **kw)


def _cert_fields(pem):
    """subject, issuer, subject CN, expiry text and SHA-256 fingerprint of one PEM certificate."""
    r = _openssl(["x509", "-noout", "-subject", "-issuer", "-enddate", "-fingerprint", "-sha256",
                  "-nameopt", "RFC2253"], input=pem)
    fields = {}
    for line in r.stdout.decode().splitlines():
        key, _, value = line.partition("=")
        fields[key.strip()] = value.strip()
    subject = fields.get("subject", "")
    cn = ""
    for part in _split_dn(subject):
        if part.startswith("CN="):
            cn = part[3:].replace("\\", "")
    return {"subject": subject, "issuer": fields.get("issuer", ""), "cn": cn,
            "expires": fields.get("notAfter", ""), "fingerprint": fields.get("sha256 Fingerprint", "")}


def _split_dn(dn):
    parts, cur, esc = [], "", False
    for ch in dn:
        if esc:
            cur += "\\" + ch
            esc = False
        elif ch == "\\":
            esc = True
        elif ch == ",":
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def _pems(text):
    out, cur = [], []
    for line in text.splitlines(keepends=True):
        if line.startswith(b"-----BEGIN CERTIFICATE-----"):
            cur = [line]
        elif cur:
            cur.append(line)
            if line.startswith(b"-----END CERTIFICATE-----"):
                out.append(b"".join(cur))
                cur = []
    return out


def verify(pkg, root=None):
    """Checks the package's signature against the demo root.

    Returns the chain, signer first, as a list of certificate field dicts. Raises PackageError
    when the package is unsigned, the signature does not match its bytes, or the chain does not
    lead to the demo root.
    """
    if pkg.signature is None:
        raise PackageError("no signature")
    root = root or demo_root()
    with tempfile.TemporaryDirectory() as tmp:
        sig, content, signer = (os.path.join(tmp, n) for n in ("sig", "content", "signer"))
        with open(sig, "wb") as f:
            f.write(pkg.signature)
        with open(content, "wb") as f:
            f.write(pkg.signed_bytes)
        r = _openssl(["cms", "-verify", "-binary", "-inform", "DER", "-in", sig, "-content", content,
                      "-CAfile", root, "-purpose", "any", "-signer", signer, "-out", os.devnull])
        if r.returncode != 0:
            raise PackageError("signature does not verify")
        with open(signer, "rb") as f:
            signer_pem = _pems(f.read())[0]
        bag = _pems(_openssl(["pkcs7", "-inform", "DER", "-in", sig, "-print_certs"]).stdout)
    with open(root, "rb") as f:
        bag += _pems(f.read())
    certs = [_cert_fields(p) for p in bag]
    chain = [_cert_fields(signer_pem)]
    while chain[-1]["issuer"] != chain[-1]["subject"] and len(chain) < 10:
        nxt = next((c for c in certs if c["subject"] == chain[-1]["issuer"]), None)
        if nxt is None:
            break
        chain.append(nxt)
    return chain


def maker_signed(pkg):
    """True when the package verifies and its signer is the demo maker's own certificate."""
    try:
        chain = verify(pkg)
    except PackageError:
        return False
    return chain[0]["fingerprint"] == _cert_fields(open(maker_identity().cert, "rb").read())["fingerprint"]
