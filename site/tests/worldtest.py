"""Helpers for the demo world's tests: real curl, a form reader, the trust predicates."""

import html.parser
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

SITE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(SITE_DIR)
sys.path.insert(0, SITE_DIR)

BUCKET = "tindlesounds26"


def settings():
    path = os.environ.get("TINDLE_BUILD_SETTINGS")
    if not path:
        raise SystemExit("TINDLE_BUILD_SETTINGS is not set: run this test through site/world")
    with open(path, encoding="utf-8") as f:
        return json.load(f)


class Response:
    def __init__(self, info, headers, body):
        self.info = info
        self.status = info.get("http_code", 0)
        self.exit = info.get("exitcode", 0)
        self.headers = headers        # of the last response, lower-case names; lists of values
        self.body = body
        self.text = body.decode("utf-8", "replace")
        self.location = info.get("redirect_url") or ""
        self.ctype = (info.get("content_type") or "").split(";")[0].strip()

    def header(self, name):
        values = self.headers.get(name.lower())
        return values[-1] if values else None

    def json(self):
        return json.loads(self.body)


class Curl:
    """Real curl with its own cookie jar; TLS is verified against the system bundle, as always."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="worldtest-")
        self.jar = os.path.join(self.dir, "cookies")
        open(self.jar, "w").close()

    def __call__(self, url, *extra, data=None, follow=False, method=None, headers=(), cookies=True, max_time=60):
        head, body = os.path.join(self.dir, "head"), os.path.join(self.dir, "body")
        cmd = ["curl", "-sS", "--max-time", str(max_time), "-D", head, "-o", body, "-w", "%{json}"]
        if cookies:
            cmd += ["-b", self.jar, "-c", self.jar]
        if follow:
            cmd += ["-L", "--max-redirs", "10"]
        if method:
            cmd += ["-X", method] if method != "HEAD" else ["-I"]
        for h in headers:
            cmd += ["-H", h]
        if data is not None:
            for k, v in data.items():
                cmd += ["--data-urlencode", "%s=%s" % (k, v)]
        cmd += list(extra) + [url]
        out = subprocess.run(cmd, capture_output=True)
        info = json.loads(out.stdout.decode() or "{}")
        info["stderr"] = out.stderr.decode()
        info["exitcode"] = out.returncode
        raw_head, content = "", b""
        if os.path.exists(head):
            with open(head, "rb") as f:
                raw_head = f.read().decode("latin-1")
            os.remove(head)
        if os.path.exists(body):
            with open(body, "rb") as f:
                content = f.read()
            os.remove(body)
        # Headers of the last response in the file.
        blocks = [b for b in re.split(r"\r?\n\r?\n", raw_head) if b.strip()]
        headers = {}
        if blocks:
            for line in blocks[-1].splitlines()[1:]:
                k, _, v = line.partition(":")
                headers.setdefault(k.strip().lower(), []).append(v.strip())
        return Response(info, headers, content)

    def cookie_names(self):
        names = []
        with open(self.jar) as f:
            for line in f:
                if line.startswith("#HttpOnly_"):
                    line = line[len("#HttpOnly_"):]
                elif line.startswith("#") or not line.strip():
                    continue
                names.append(line.split("\t")[5])
        return names


class Forms(html.parser.HTMLParser):
    """Forms of a page with their attributes and fields, plus links and element classes."""

    def __init__(self, text):
        super().__init__()
        self.forms, self.links, self.classes, self.text_parts = [], [], set(), []
        self._form = None
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = {k: (v or "") for k, v in attrs}
        for c in a.get("class", "").split():
            self.classes.add(c)
        if tag == "form":
            self._form = {"attrs": a, "fields": {}, "classes": a.get("class", "").split()}
            self.forms.append(self._form)
        elif tag in ("input", "select", "textarea", "button") and self._form is not None:
            if a.get("name"):
                self._form["fields"][a["name"]] = a
        elif tag == "a" and "href" in a:
            self.links.append(a["href"])

    def handle_endtag(self, tag):
        if tag == "form":
            self._form = None

    def handle_data(self, data):
        self.text_parts.append(data)

    @property
    def text(self):
        return " ".join(" ".join(self.text_parts).split())


def shop(url, s):
    u = urllib.parse.urlsplit(url)
    return u.scheme == "https" and (u.hostname or "") in (s["siteHost"], "www." + s["siteHost"]) and u.port in (None, 443)


def delivery(url, s):
    """(host index, "vhost" or "path") when the address is an accepted storage location, else None."""
    u = urllib.parse.urlsplit(url)
    if u.scheme != "https" or u.port not in (None, 443):
        return None
    host = (u.hostname or "").lower()
    for i, h in enumerate(s["storageHosts"]):
        if host == BUCKET + "." + h:
            return (i, "vhost")
        if host == h and u.path.startswith("/" + BUCKET + "/"):
            return (i, "path")
    return None


def control(method, path, body=None):
    base = os.environ["TINDLE_WORLD_CONTROL"]
    req = urllib.request.Request(base + path, method=method, data=None if body is None else json.dumps(body).encode(),
                                 headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(req, timeout=10) as r:
        return json.loads(r.read())


def site_url(s, path):
    return "https://%s%s" % (s["siteHost"], path)


def action(s, name):
    return site_url(s, "/wp-admin/admin-post.php?action=tsh_" + name)


def sign_in(curl, s, login, password="tindle-demo", remember=True):
    data = {"log": login, "pwd": password, "redirect_to": action(s, "entry")}
    if remember:
        data["rememberme"] = "forever"
    return curl(site_url(s, "/wp-login.php"), data=data)


def hub_pattern(release_host):
    # The installer link pattern the program applies to the release page.
    return re.compile(r"href\s*=\s*[\"'](https://" + re.escape(release_host)
                      + r"/hub/macos/Tindle-Sounds-Hub-([0-9]+\.[0-9]+\.[0-9]+)-macOS\.pkg)[\"']", re.IGNORECASE)


def effect_downloads():
    with open(os.path.join(REPO, "Resources", "effect-downloads.json"), encoding="utf-8") as f:
        return json.load(f)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, **kw)
