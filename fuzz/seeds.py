#!/usr/bin/env python3
"""Writes the fuzz targets' first seeds into fuzz/corpus/<topic>/ from the tests' fixtures and the
program's own resources. Run once when a target is added; libFuzzer adds what it finds beside them."""
import hashlib
import json
import pathlib
import plistlib
import re

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
SITE = "tindlesounds.example"
RELEASE = "downloads.tindlesounds.example"


def seed(topic, data):
    if isinstance(data, str):
        data = data.encode()
    folder = CORPUS / topic
    folder.mkdir(parents=True, exist_ok=True)
    (folder / ("seed-" + hashlib.sha1(data).hexdigest()[:16])).write_bytes(data)


def urls_in_tests():
    found = set()
    for test in (ROOT / "tests").rglob("*.cpp"):
        found.update(re.findall(r'"((?:https?|ftp|file|mailto)://[^"\\ ]*|(?:https?|mailto):[^"\\ /][^"\\ ]*)"', test.read_text()))
    return sorted(found)


def catalogue():
    for name in ["Resources/catalogue.json", "tests/support/fixtures/remote-catalogue.json"]:
        seed("catalogue", (ROOT / name).read_bytes())
    product = {"id": "kelphall", "name": "Kelphall", "category": "Instrument", "bundle": "com.tindle.kelphall", "alias": ""}
    seed("catalogue", json.dumps([product, dict(product, id="kelphall")]))
    seed("catalogue", json.dumps([dict(product, id="Kelp Hall")]))
    seed("catalogue", json.dumps([{"id": "x"}]))
    seed("catalogue", "[]")


def account_library():
    grant = {"product": "kelphall", "kind": "installer", "version": "2.1", "architecture": "arm64",
             "url": f"https://{SITE}/wp-admin/admin-post.php?action=tsh_fetch&id=4"}
    library = {"account": "Mira Quell", "logout": f"https://{SITE}/wp-admin/admin-post.php?action=tsh_logout&token=ab12",
               "grants": [grant, dict(grant, architecture=None, kind="manual",
                                      url=f"https://tindlesounds26.storage.example/kelphall/Kelphall-2.1.pdf")]}
    seed("account-library", json.dumps(library))
    seed("account-library", json.dumps(grant))
    seed("account-library", json.dumps([grant, dict(grant, url="ht tp://x")]))
    seed("account-library", json.dumps(dict(library, grants={})))


def effect_list():
    seed("effect-list", (ROOT / "Resources/effect-downloads.json").read_bytes())
    entries = json.loads((ROOT / "Resources/effect-downloads.json").read_text())
    if entries:
        seed("effect-list", json.dumps([dict(entries[0], archiveSHA256=entries[0].get("archiveSHA256", "").upper())]))
    seed("effect-list", "[]")


def url():
    urls = urls_in_tests()
    for text in urls:
        seed("url", text)
    base = "http://a/b/c/d;p?q"
    for reference in ["g:h", "g", "./g", "g/", "/g", "//g", "?y", "g?y", "#s", "g#s", "g?y#s", ";x", "g;x", "",
                      ".", "./", "..", "../", "../g", "../..", "../../", "../../g", "../../../g", "/./g", "/../g",
                      "g.", ".g", "g..", "..g", "./../g", "./g/.", "g/./h", "g/../h", "g;x=1/./y", "http:g"]:
        seed("url", base + "\0" + reference)
    seed("url", f"https://{SITE}/my-account/downloads/\0?download_file=812&key=a1b2-c3")


def trust():
    for text in urls_in_tests():
        seed("trust", text)
    for action in ["library", "register", "entry", "logout", "fetch"]:
        seed("trust", f"https://{SITE}/wp-admin/admin-post.php?action=tsh_{action}\0{action}")
    seed("trust", f"https://{SITE}/?download_file=812&key=a1b2-c3")
    seed("trust", "https://storage.example/tindlesounds26/drift-echo.zip")
    seed("trust", f"https://www.{SITE.upper()}:443/x")
    seed("trust", f"https://{RELEASE}/hub/macos/Tindle-Sounds-Hub-9.1.0-macOS.pkg")


def hub_release():
    def link(version, quote='"'):
        return f'<a href={quote}https://{RELEASE}/hub/macos/Tindle-Sounds-Hub-{version}-macOS.pkg{quote}>Hub</a>'
    seed("hub-release", link("1.4.2") + link("1.10.0") + link("1.9.9"))
    seed("hub-release", link("2.0.0", "'") + '<a href = "x">')
    seed("hub-release", f"<A HREF='HTTPS://{RELEASE.upper()}/HUB/MACOS/TINDLE-SOUNDS-HUB-1.2.3-MACOS.PKG'>")
    seed("hub-release", f'<a href  =\n  "https://{RELEASE}/hub/macos/Tindle-Sounds-Hub-3.0.1-macOS.pkg\'>')
    seed("hub-release", link("1.2") + link("1.2.3.4"))
    seed("hub-release", "no links at all")
    # Bodies a strict UTF-8 decoder refuses, each after a page with a link: overlong forms,
    # surrogates, above U+10FFFF, cut-off and stray bytes, and bad bytes after a NUL.
    page = link("2.4.6").encode()
    for after in [b"\xc0\xaf", b"\xe0\x80\xaf", b"\xf0\x80\x80\xaf", b"\xed\xa0\x80", b"\xed\xbf\xbf",
                  b"\xed\xa0\xbd\xed\xb2\xa9", b"\xf4\x90\x80\x80", b"\xf8\x88\x80\x80\x80", b"\x80", b"\xe2\x82",
                  b"\x00\xff", b"\x00\xc0\x80", b"x\x00\xed\xa0\x80"]:
        seed("hub-release", page + after)
    # And what it reads: every length of character, the last one, a NUL inside.
    seed("hub-release", page + "Caf\u00e9 \u20ac \U0001f3b9 \U0010ffff \ue000\ud7ff".encode())
    seed("hub-release", page + b"a\x00b")


def info_plist():
    info = {"CFBundleIdentifier": "com.tindle.drift-echo", "CFBundleShortVersionString": "1.4.0",
            "CFBundleVersion": "1400", "CFBundleExecutable": "Drift Echo"}
    seed("info-plist", plistlib.dumps(info, fmt=plistlib.FMT_XML))
    seed("info-plist", plistlib.dumps(info, fmt=plistlib.FMT_BINARY))
    seed("info-plist", plistlib.dumps(dict(info, CFBundleExecutable="../../../bin/sh"), fmt=plistlib.FMT_BINARY))
    seed("info-plist", plistlib.dumps({"CFBundleShortVersionString": 14, "Nested": {"a": [1, 2.5, True, b"x"]}},
                                      fmt=plistlib.FMT_BINARY))
    seed("info-plist", plistlib.dumps({"CFBundleShortVersionString": "1.0", "List": ["a", {"b": "c"}]}, fmt=plistlib.FMT_XML))


def product_version():
    for a, b in [("1.2.3", "1.2.4"), ("1.10", "1.9"), ("2", "1.9.9.9"), ("1.2.3.4.5", "1"), ("", "1"), ("1..2", "x"),
                 ("9223372036854775807", "9223372036854775808")]:
        seed("product-version", a + "\0" + b)


def web_protocol():
    lines = [
        {"op": "new", "view": 1}, {"op": "close", "view": 1},
        {"op": "load", "view": 1, "url": f"https://{SITE}/wp-login.php", "cache": "reload", "timeout": 25000},
        {"op": "load-action", "view": 1, "decision": 4, "timeout": 60000}, {"op": "stop", "view": 1},
        {"op": "evaluate", "view": 1, "id": 2, "script": "document.title"},
        {"op": "call", "view": 3, "id": 10, "body": "return [a, b];", "arguments": {"a": "line\nbreak", "b": 2},
         "world": "tindle-hub"},
        {"op": "policy", "decision": 4, "answer": "download"}, {"op": "cookies", "id": 5}, {"op": "clear", "id": 6},
        {"op": "ping", "id": 7}, {"op": "quit"},
        {"event": "ready"},
        {"event": "action", "view": 1, "decision": 2, "url": f"https://{SITE}/", "newWindow": True, "download": False},
        {"event": "response", "view": 1, "decision": 3, "url": f"https://{SITE}/x.pkg", "http": True, "status": 200,
         "disposition": "attachment; filename=x.pkg", "mainFrame": True, "canShow": False},
        {"event": "uri", "view": 1, "url": ""}, {"event": "finished", "view": 1, "url": f"https://{SITE}/"},
        {"event": "failed", "view": 1, "provisional": False, "error": {"domain": "WebKitNetworkError", "code": 302},
         "url": f"https://{SITE}/c"},
        {"event": "terminated", "view": 1, "reason": 1},
        {"event": "result", "view": 1, "id": 7, "result": {"ok": True, "undefined": False, "value": ["x", 1], "error": ""}},
        {"event": "cookies", "id": 4, "ok": True,
         "cookies": [{"name": "session", "value": "a=b", "domain": "." + SITE, "path": "/"}]},
        {"event": "cleared", "id": 5, "ok": True}, {"event": "pong", "id": 9},
    ]
    for line in lines:
        seed("web-protocol", json.dumps(line, separators=(",", ":")) + "\n")
    seed("web-protocol", "".join(json.dumps(line) + "\n" for line in lines[12:]))
    seed("web-protocol", '{"op":"load","url":"\xff\xfe"}\n{"op":7}\nnot JSON\n')


for make in [catalogue, account_library, effect_list, url, trust, hub_release, info_plist, product_version, web_protocol]:
    make()
