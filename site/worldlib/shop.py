"""The shop host's routes: pages, sign-in and second factor, registration, the account area,
the library, download links and the Hub's release page.
"""

import hmac
import json
import secrets
import urllib.parse

from . import data
from .pages import account_area, e, login_form, my_account_forms, page
from .settings import OUTSIDE_HOST
from .world import LARGE_KEY, LARGE_SIZE, Body


class Shop:
    """Routes of the shop host (and its www form); mixed into the request handler."""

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
        f = self.fault("foreign-redirect")
        if f is not None:
            # The same page, served from outside the shop.
            return self.redirect(f.get("to") or "https://%s/tindle-hub/" % OUTSIDE_HOST)
        self.release_page()

    def release_page(self):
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
        f = self.fault("large") if self.route == "release-page" else None
        if f is not None:
            # The page, then white space up to 1 GiB (or size), made as it is sent.
            start = page("Tindle Sounds Hub", content).encode("utf-8")
            size = max(len(start), min(int(f.get("size") or LARGE_SIZE), LARGE_SIZE))

            def reader(begin, end):
                head = start[begin:end] if begin < len(start) else b""
                return head + b" " * (end - begin - len(head))
            return self.send(200, file_body=Body(size=size, reader=reader), headers=[("Cache-Control", "no-store")])
        self.html_page("Tindle Sounds Hub", content)
