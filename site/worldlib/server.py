"""The stand-in site: shop, object storage and release host on one HTTPS server.

Requests are routed by their Host header. A second, plain-HTTP server on another loopback port
is the world's control endpoint: fault switches, the request log, sessions. Both listen only
inside the world's network namespace.
"""

import argparse
import hashlib
import hmac
import json
import os
import secrets
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from . import data, faults
from .control import Control
from .pages import account_area, e, login_form, my_account_forms, page
from .ranges import parse_range
from .settings import OUTSIDE_HOST, Settings
from .world import CHUNK, LARGE_KEY, LARGE_SIZE, Body, World


class Site(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "nginx"
    sys_version = ""
    world = None  # set by serve()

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
            "form": {k: v[0] for k, v in self.form.items()}, "status": None, "sent": 0, "fault": None})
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

    # --- shop ------------------------------------------------------------------------------

    def route_catalogue(self):
        body = json.dumps(data.published_catalogue(), indent=2) + "\n"
        self.send(200, body, "application/json", headers=[("Cache-Control", "max-age=300")])

    def route_home(self):
        text = "<h1>Tindle Sounds</h1><p>Instruments, effects and applications.</p>"
        if self.q("loggedout") == "true":
            text = "<p class=\"message\">You are now logged out.</p>" + text
        self.html_page("Home", text, body_class="home")

    def route_missing(self):
        self.not_found()

    def route_misdirected(self):
        self.html_page("Misdirected request", "<h1>421 Misdirected Request</h1>", 421)

    def route_unknown_action(self):
        self.html_page("Bad request", "<p>Unknown action.</p>", 400)

    def entry_url(self):
        return "https://%s/wp-admin/admin-post.php?action=tsh_entry" % self.world.s.site

    def safe_redirect(self, target):
        u = urllib.parse.urlsplit(target or "")
        s = self.world.s
        if u.scheme == "https" and (u.hostname or "") in (s.site, "www." + s.site) and u.port in (None, 443):
            return target
        return "https://%s/my-account/" % s.site

    def route_login(self):
        action = self.q("action") or self.f("action")
        if self.command == "POST" and action == "validate_2fa":
            return self.validate_second_factor()
        if self.command == "GET" and action == "backup_2fa":
            pending = self.world.pending.get(self.q("wp-auth-nonce"))
            if pending is None:
                return self.login_page("", "Your verification session has expired. Please sign in again.")
            return self.code_page(self.q("wp-auth-nonce"), "backup")
        if self.command == "GET" and action == "logout":
            return self.redirect("https://%s/?loggedout=true" % self.world.s.site)
        if self.command != "POST":
            return self.login_page(self.q("redirect_to"), "")
        login, password = self.f("log").strip(), self.f("pwd")
        redirect = self.safe_redirect(self.f("redirect_to") or self.q("redirect_to"))
        remember = self.f("rememberme") == "forever"
        acct = data.account(login) if login else None
        if acct is None or not hmac.compare_digest(password.encode(), acct["password"].encode()):
            return self.login_page(redirect, "<strong>Error:</strong> The username or password you entered is incorrect. "
                                             "<a href=\"/my-account/lost-password/\">Lost your password?</a>")
        if acct["second"] == "enrol":
            return self.html_page("Two-step verification required",
                                  "<h1>Two-step verification required</h1><p>Your account must use two-step verification. "
                                  "Please enable an authenticator app in your account security settings, then sign in again.</p>",
                                  body_class="login")
        if acct["second"] in ("authcode", "backup"):
            nonce = secrets.token_hex(12)
            self.world.pending[nonce] = {"login": acct["login"], "redirect": redirect, "remember": remember}
            return self.code_page(nonce, "backup" if acct["second"] == "backup" else "authcode")
        self.sign_in(acct, redirect, remember)

    def sign_in(self, acct, redirect, remember):
        token, expires = self.world.new_session(acct["login"], remember)
        cookies = self.world.session_cookies(acct["login"], token, expires, remember)
        self.redirect(redirect, headers=[("Set-Cookie", c) for c in cookies] + [("Cache-Control", "no-store")])

    def login_page(self, redirect, error):
        s = self.world.s
        msg = '<div id="login_error" class="notice notice-error">%s</div>' % error if error else ""
        form = login_form(s, redirect or "https://%s/my-account/" % s.site, "")
        odd = self.fault("odd-form")
        if odd is not None and odd.get("how", "foreign") == "formaction":
            form = form.replace('id="wp-submit"', 'id="wp-submit" formaction="https://%s/wp-login.php?action=elsewhere"' % s.site)
        elif odd is not None:
            form = form.replace('action="https://%s/wp-login.php"' % s.site, 'action="https://www.%s/wp-login.php"' % s.site)
        self.html_page("Log In", msg + form,
                       headers=[("Set-Cookie", "wordpress_test_cookie=WP%20Cookie%20check; Path=/; Secure")],
                       body_class="login")

    def code_page(self, nonce, provider, error=""):
        s = self.world.s
        pending = self.world.pending[nonce]
        acct = data.account(pending["login"])
        msg = '<div id="login_error" class="notice notice-error">%s</div>' % error if error else ""
        hidden = ('<input type="hidden" name="wp-auth-id" value="%s"><input type="hidden" name="wp-auth-nonce" value="%s">'
                  '<input type="hidden" name="redirect_to" value="%s"><input type="hidden" name="provider" value="%s">'
                  % (e(acct["login"]), e(nonce), e(pending["redirect"]), e(provider)))
        if provider == "authcode":
            field = ('<p>Enter the code from your authenticator app.</p><p><label for="authcode">Authentication Code:</label>'
                     '<input type="text" inputmode="numeric" name="authcode" id="authcode" class="input" value="" size="20" '
                     'autocomplete="one-time-code" required></p>')
            other = ('<p class="backup-methods"><a href="/wp-login.php?action=backup_2fa&amp;wp-auth-id=%s&amp;wp-auth-nonce=%s">'
                     'Use a backup code</a></p>' % (e(acct["login"]), e(nonce)))
        else:
            field = ('<p>Enter one of the backup codes you saved when you set up two-step verification.</p>'
                     '<p><label for="backup_code">Backup Verification Code:</label>'
                     '<input type="text" inputmode="numeric" name="backup_code" id="backup_code" class="input" value="" '
                     'size="20" autocomplete="off" required></p>')
            other = ""
        form = ('<form name="validate_2fa_form" id="loginform" action="https://%s/wp-login.php?action=validate_2fa" method="post">'
                '%s%s<p class="submit"><input type="submit" name="wp-submit" id="wp-submit" class="button button-primary" '
                'value="Log In"></p></form>%s' % (e(s.site), hidden, field, other))
        self.html_page("Two-Step Verification", msg + form, body_class="login")

    def validate_second_factor(self):
        nonce = self.f("wp-auth-nonce")
        pending = self.world.pending.get(nonce)
        if pending is None:
            return self.login_page("", "Your verification session has expired. Please sign in again.")
        acct = data.account(pending["login"])
        code, backup = self.f("authcode").strip(), self.f("backup_code").strip()
        ok = ((code and "code" in acct and hmac.compare_digest(code, acct["code"]))
              or (backup and "backup" in acct and hmac.compare_digest(backup, acct["backup"])))
        if not ok:
            provider = "backup" if "backup_code" in self.form else "authcode"
            return self.code_page(nonce, provider, "<strong>Error:</strong> Invalid verification code.")
        del self.world.pending[nonce]
        self.sign_in(acct, pending["redirect"], pending["remember"])

    def route_entry(self):
        token, s = self.session()
        if s is None:
            q = urllib.parse.urlencode({"redirect_to": self.entry_url(), "wpaas-standard-login": "1"})
            return self.redirect("https://%s/wp-login.php?%s" % (self.world.s.site, q))
        self.redirect("https://%s/wp-admin/admin-post.php?action=tsh_library" % self.world.s.site,
                      headers=[("Cache-Control", "no-store")])

    def account_grants(self, acct):
        if acct["grants"] != "full":
            return []
        site = self.world.s.site
        out = []
        for g in self.world.grants:
            grant = dict(g["grant"])
            grant["url"] = "https://%s/wp-admin/admin-post.php?action=tsh_fetch&grant=%s" % (site, g["id"])
            if grant.get("architecture") is None:
                grant.pop("architecture", None)
            out.append(grant)
        return out

    def route_library(self):
        token, s = self.session()
        headers = [("Cache-Control", "no-store, private")]
        if s is None:
            return self.send(401, json.dumps({"code": "tsh_not_signed_in", "message": "Please sign in."}),
                             "application/json; charset=UTF-8", headers=headers)
        acct = data.account(s["login"])
        body = {"account": acct["name"],
                "logout": "https://%s/wp-admin/admin-post.php?action=tsh_logout&_wpnonce=%s" % (self.world.s.site, s["logout"]),
                "grants": self.account_grants(acct)}
        self.send(200, json.dumps(body, indent=1), "application/json; charset=UTF-8", headers=headers)

    def route_logout(self):
        token, s = self.world.session_for(self.headers.get("Cookie"))
        if s is None:
            return self.redirect("https://%s/wp-login.php?loggedout=true" % self.world.s.site,
                                 headers=[("Set-Cookie", c) for c in self.world.expired_cookies()])
        if not hmac.compare_digest(self.q("_wpnonce"), s["logout"]):
            return self.html_page("Something went wrong", "<p>The link you followed has expired.</p>"
                                  "<p><a href=\"/\">Please try again.</a></p>", 403)
        with self.world.lock:
            s["ended"] = "logout"
        self.redirect("https://%s/?loggedout=true" % self.world.s.site,
                      headers=[("Set-Cookie", c) for c in self.world.expired_cookies()])

    def register_form(self, error=""):
        msg = '<ul class="woocommerce-error" role="alert"><li>%s</li></ul>' % error if error else ""
        return ('<h1>Create your Tindle account</h1>%s<form class="tsh-register" method="post" '
                'action="/wp-admin/admin-post.php?action=tsh_register"><p><label for="reg_email">Email address</label>'
                '<input type="email" name="email" id="reg_email" autocomplete="email" required></p>'
                '<p>A link to set a new password will be sent to your email address.</p>'
                '<p><button type="submit" name="register" value="Register">Register</button></p></form>' % msg)

    def registered(self, email):
        with self.world.lock:
            self.world.registrations.append(email)
        self.html_page("Account created",
                       "<p class=\"woocommerce-message\">Thanks for creating an account. We have sent a password setup link to "
                       "%s &#8212; check your email to choose your password.</p>" % e(email))

    def route_register(self):
        f = self.fault("register-missing")
        if f is not None:
            code = int(f.get("code", 404))
            return self.html_page("Not found", "<p>Unknown action.</p>", code)
        if self.command == "POST":
            email = self.f("email").strip()
            if "@" not in email:
                return self.html_page("Register", self.register_form("Please provide a valid email address."))
            return self.registered(email)
        self.html_page("Register", self.register_form())

    def route_my_account(self):
        if self.command == "POST":
            if "email" in self.form and "password" not in self.form:
                email = self.f("email").strip()
                if "@" not in email:
                    return self.html_page("My account", my_account_forms("Please provide a valid email address."))
                return self.registered(email)
            acct = data.account(self.f("username"))
            if acct and acct["second"] is None and hmac.compare_digest(self.f("password").encode(), acct["password"].encode()):
                return self.sign_in(acct, "https://%s/my-account/" % self.world.s.site, self.f("rememberme") == "forever")
            return self.html_page("My account", my_account_forms("Unknown username or incorrect password."),
                                  body_class="woocommerce-account")
        token, s = self.session()
        if s is None:
            return self.html_page("My account", my_account_forms(), body_class="woocommerce-account")
        acct = data.account(s["login"])
        self.html_page("My account", account_area(
            "<p>Hello <strong>%s</strong>. From your account dashboard you can view your orders and downloads.</p>"
            % e(acct["name"])), body_class="woocommerce-account")

    def route_downloads(self):
        token, s = self.session()
        if s is None:
            return self.html_page("My account", my_account_forms(), body_class="woocommerce-account")
        acct = data.account(s["login"])
        rows = []
        if acct["grants"] == "full":
            site = self.world.s.site
            for i, entry in enumerate(data.EFFECTS):
                href = "/?download_file=%s&order=wc_order_T1nd%d&email=%s&key=%s" % (
                    entry["productID"], i, urllib.parse.quote(acct["email"]), entry["downloadID"])
                if i % 2 == 0:
                    href = "https://" + site + href
                rows.append((data.product(entry["product"])["name"], entry["version"], href))
            for label, href in data.UNRELATED_DOWNLOADS:
                rows.append((label, "", href))
        table = "".join(
            '<tr><td class="download-product"><a href="/shop/">%s</a></td><td>%s</td>'
            '<td class="download-file"><a href="%s" class="woocommerce-MyAccount-downloads-file button">Download</a></td></tr>'
            % (e(name), e(version), e(href)) for name, version, href in rows)
        content = ('<table class="woocommerce-table shop_table shop_table_responsive">'
                   '<thead><tr><th>Product</th><th>Version</th><th>File</th></tr></thead><tbody>%s</tbody></table>'
                   '<p><a href="/support/downloads-help/">Help with downloads</a></p>' % table
                   if rows else '<div class="woocommerce-info">No downloads available yet.</div>')
        if self.fault("no-content") is not None:
            # The shop's theme without its customer-area wrapper.
            return self.html_page("Downloads", '<div class="account-page">%s</div>' % content, body_class="woocommerce-account")
        self.html_page("Downloads", account_area(content), body_class="woocommerce-account")

    def file_redirect(self, key, via, name):
        f = self.fault("foreign-redirect")
        if f is not None:
            to = f.get("to") or "https://%s/%s/%s" % (OUTSIDE_HOST, data.BUCKET, urllib.parse.quote(key))
            return self.redirect(to)
        f = self.fault("large")
        if f is not None:
            extra = {"X-Tindle-Rate": str(f["rate"])} if f.get("rate") else {}
            if f.get("size"):
                extra["X-Tindle-Size"] = str(min(int(f["size"]), LARGE_SIZE))
            return self.redirect(self.world.storage_url(LARGE_KEY, int(f.get("via", via)), extra))
        self.redirect(self.world.storage_url(key, via), headers=[("Cache-Control", "no-store")])

    def route_fetch(self):
        token, s = self.session()
        if s is None:
            return self.html_page("Log in", "<p>Please log in to download your files.</p>" +
                                  login_form(self.world.s, "", ""), 401, body_class="login")
        grant = next((g for g in self.world.grants if g["id"] == self.q("grant")), None)
        if grant is None:
            return self.not_found()
        if data.account(s["login"])["grants"] != "full":
            return self.html_page("Forbidden", "<p>This download is not part of your account.</p>", 403)
        self.file_redirect(grant["key"], grant["via"], None)

    def route_shop_download(self):
        token, s = self.session()
        if s is None:
            return self.redirect("https://%s/my-account/" % self.world.s.site)
        found = self.world.effects.get((self.q("download_file"), self.q("key")))
        if found is None or data.account(s["login"])["grants"] != "full":
            return self.html_page("Download error", '<ul class="woocommerce-error"><li>Invalid download link.</li></ul>', 403)
        self.file_redirect(found[0], found[1], None)

    def route_release_page(self):
        s = self.world.s
        rel = s.release
        links = []
        for i, v in enumerate(self.world.hub_versions):
            url = "https://%s/hub/macos/%s" % (rel, data.hub_installer_name(v))
            if i == len(self.world.hub_versions) - 1 and len(self.world.hub_versions) > 1:
                url = url.upper().replace("HTTPS://", "https://")
            links.append('<li><a href="%s">Tindle Sounds Hub %s for macOS</a></li>' % (e(url), e(v)))
        near = [
            "https://%s/hub/macos/Tindle-Sounds-Hub-9.1-macOS.pkg" % rel,
            "https://%s/hub/macos/Tindle-Sounds-Hub-9.2.0.1-macOS.pkg" % rel,
            "http://%s/hub/macos/Tindle-Sounds-Hub-9.3.0-macOS.pkg" % rel,
            "https://cdn.%s/hub/macos/Tindle-Sounds-Hub-9.4.0-macOS.pkg" % s.site,
            "https://%s/hub/macos/Tindle-Sounds-Hub-9.5.0-macOS.pkg" % rel.replace(".", "-", 1),
            "https://%s/hub/windows/Tindle-Sounds-Hub-9.6.0-macOS.pkg" % rel,
            "https://%s/hub/macos/Tindle-Sounds-Hub-9.7.0-macOS.zip" % rel,
            "https://%s/hub/macos/Tindle-Sounds-Hub-9.8.0-Windows.pkg" % rel,
        ]
        older = "".join('<li><a href="%s">Other download %d</a></li>' % (e(u), i) for i, u in enumerate(near))
        content = ("<h1>Tindle Sounds Hub</h1><p>Find, install and update your Tindle instruments and effects.</p>"
                   "<h2>Download for macOS</h2><ul class=\"hub-downloads\">%s</ul>"
                   "<h2>Other builds and archives</h2><ul>%s</ul>"
                   "<p>Release notes mention Tindle-Sounds-Hub-9.9.9-macOS.pkg in plain text only.</p>" % ("".join(links), older))
        self.html_page("Tindle Sounds Hub", content)

    # --- storage and release host ----------------------------------------------------------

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
        headers = [("Accept-Ranges", "bytes"), ("ETag", '"%s"' % digest),
                   ("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"),
                   ("Content-Disposition", 'attachment; filename="%s"' % stored.name)]
        rng = parse_range(self.headers.get("Range"), body.size)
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
        self.send(200, b"a file from outside the trusted hosts\n", "application/octet-stream",
                  headers=[("Content-Disposition", 'attachment; filename="outside.pkg"')])



class TLSServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, handler, context):
        self.context = context
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a silent client never blocks accept().
        try:
            request.settimeout(30)
            tls = self.context.wrap_socket(request, server_side=True)
            tls.settimeout(None)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass


class ControlServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv=None):
    ap = argparse.ArgumentParser(description="The demo world's HTTPS site.")
    ap.add_argument("--settings", required=True)
    ap.add_argument("--state", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--address", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=443)
    ap.add_argument("--control-port", type=int, default=8790)
    ap.add_argument("--fault", action="append", default=[], help="KIND[,key=value...] active for the whole run")
    args = ap.parse_args(argv)

    world = World(Settings(args.settings), args.state)
    for text in args.fault:
        try:
            world.faults.add(faults.parse(text))
        except faults.FaultError as err:
            sys.stderr.write("--fault %s: %s\n" % (text, err))
            return 2
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    ctx.set_alpn_protocols(["http/1.1"])
    Site.world = Control.world = world
    site = TLSServer((args.address, args.port), Site, ctx)
    control = ControlServer((args.address, args.control_port), Control)
    threading.Thread(target=control.serve_forever, daemon=True).start()
    with open(os.path.join(args.state, "server.ready"), "w") as f:
        f.write("%d\n" % os.getpid())
    import signal
    signal.signal(signal.SIGTERM, lambda *a: (world.stopping.set(), threading.Thread(target=site.shutdown).start()))
    try:
        site.serve_forever()
    except KeyboardInterrupt:
        pass
    world.stopping.set()
    return 0


if __name__ == "__main__":
    sys.exit(main())
