#!/usr/bin/env python3
"""The stand-in site honours the site contract, checked with real curl inside the demo world.

Run through the world: site/world --settings BUILD/build-settings.json site/tests/site_contract.py
"""

import hashlib
import json
import os
import re
import tempfile
import unittest
import urllib.parse

from worldtest import (Curl, Forms, action, control, delivery, effect_downloads, hub_pattern, run, settings,
                       shop, sign_in, site_url)

S = settings()
CATALOGUE = "/wp-content/plugins/tindle-hub-accounts/catalogue.json"
ID_RE = re.compile(r"^[a-z0-9][a-z0-9-]*$")


def signed_in(login="demo"):
    c = Curl()
    r = sign_in(c, S, login)
    assert r.status == 302, (login, r.status)
    return c


def library(c):
    return c(action(S, "library"))


def login_fields(form):
    return {"log", "pwd"} <= set(form["fields"])


def code_form(forms):
    for f in forms.forms:
        if urllib.parse.urlsplit(f["attrs"].get("action", "")).path == "/wp-login.php" and \
                ({"authcode", "backup_code"} & set(f["fields"])):
            return f
    return None


def submit(c, form, values, page_url):
    target = urllib.parse.urljoin(page_url, form["attrs"].get("action", ""))
    data = {k: v.get("value", "") for k, v in form["fields"].items() if v.get("type") == "hidden"}
    data.update(values)
    return c(target, data=data)


class Catalogue(unittest.TestCase):
    def test_catalogue_is_accepted_and_extends_the_built_in_one(self):
        r = Curl()(site_url(S, CATALOGUE))
        self.assertEqual(r.status, 200)
        self.assertEqual(r.location, "")
        self.assertLessEqual(len(r.body), 1048576)
        products = r.json()
        self.assertIsInstance(products, list)
        self.assertTrue(products)
        ids = [p["id"] for p in products]
        self.assertEqual(len(ids), len(set(ids)))
        for p in products:
            with self.subTest(product=p.get("id")):
                self.assertEqual(set(p) >= {"id", "name", "category", "bundle", "alias"}, True)
                self.assertTrue(all(isinstance(p[k], str) for k in ("id", "name", "category", "bundle", "alias")))
                self.assertTrue(p["name"] and p["category"])
                self.assertRegex(p["id"], ID_RE)
        with open(os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                               "Resources", "catalogue.json")) as f:
            builtin = json.load(f)
        self.assertEqual(products[:len(builtin)], builtin)
        self.assertGreater(len(products), len(builtin))


class SignIn(unittest.TestCase):
    def login_page(self, c):
        q = urllib.parse.urlencode({"redirect_to": action(S, "entry"), "wpaas-standard-login": "1"})
        return c(site_url(S, "/wp-login.php?" + q))

    def test_sign_in_page_has_the_form(self):
        c = Curl()
        r = self.login_page(c)
        self.assertEqual(r.status, 200)
        forms = [f for f in Forms(r.text).forms if login_fields(f)]
        self.assertEqual(len(forms), 1)
        form = forms[0]
        self.assertEqual(form["attrs"]["method"].lower(), "post")
        target = urllib.parse.urljoin(site_url(S, "/wp-login.php"), form["attrs"]["action"])
        self.assertEqual(urllib.parse.urlsplit(target).path, "/wp-login.php")
        self.assertTrue(shop(target, S))
        self.assertEqual(urllib.parse.urlsplit(target).hostname, S["siteHost"])
        self.assertEqual(form["fields"]["rememberme"].get("type"), "checkbox")
        submit_buttons = [f for f in form["fields"].values() if f.get("type") == "submit"]
        self.assertTrue(submit_buttons)
        for b in submit_buttons:
            self.assertFalse({"formaction", "formmethod", "formtarget"} & set(b))

    def test_sign_in_outcomes(self):
        # account, password, second factor field and value, what the site must answer
        table = [
            ("demo", "wrong", None, None, "refused"),
            ("nobody@example.com", "tindle-demo", None, None, "refused"),
            ("demo", "tindle-demo", None, None, "library"),
            ("demo@example.com", "tindle-demo", None, None, "library"),
            ("twofactor", "tindle-demo", "authcode", "000000", "code-again"),
            ("twofactor", "tindle-demo", "authcode", "424242", "library"),
            ("twofactor", "tindle-demo", "backup_code", "31415926", "library"),
            ("backup", "tindle-demo", "backup_code", "27182818", "library"),
            ("backup", "tindle-demo", "backup_code", "11111111", "code-again"),
            ("enrol", "tindle-demo", None, None, "enrol"),
        ]
        for login, password, field, value, outcome in table:
            with self.subTest(login=login, password=password, field=field, value=value):
                c = Curl()
                page = self.login_page(c)
                form = next(f for f in Forms(page.text).forms if login_fields(f))
                r = submit(c, form, {"log": login, "pwd": password, "rememberme": "forever"}, page.info["url_effective"])
                if field is not None:
                    self.assertEqual(r.status, 200)
                    forms = Forms(r.text)
                    cf = code_form(forms)
                    self.assertIsNotNone(cf, "expected a verification form")
                    self.assertFalse(any(login_fields(f) for f in forms.forms))
                    if field not in cf["fields"]:
                        # The authenticator form offers backup codes on a page of their own.
                        link = next(h for h in forms.links if "backup_2fa" in h)
                        r = c(urllib.parse.urljoin(site_url(S, "/wp-login.php"), link.replace("&amp;", "&")))
                        cf = code_form(Forms(r.text))
                        self.assertIn(field, cf["fields"])
                    r = submit(c, cf, {field: value}, site_url(S, "/wp-login.php"))
                if outcome == "refused":
                    self.assertEqual(r.status, 200)
                    self.assertTrue(any(login_fields(f) for f in Forms(r.text).forms))
                    self.assertEqual(library(c).status, 401)
                elif outcome == "code-again":
                    self.assertEqual(r.status, 200)
                    self.assertIsNotNone(code_form(Forms(r.text)))
                    self.assertEqual(library(c).status, 401)
                elif outcome == "enrol":
                    self.assertEqual(r.status, 200)
                    self.assertRegex(Forms(r.text).text, re.compile("enable an authenticator", re.I))
                    self.assertFalse(any(login_fields(f) or code_form(Forms(r.text)) for f in Forms(r.text).forms))
                    self.assertEqual(library(c).status, 401)
                else:
                    # Through the entry action to the library action.
                    self.assertEqual(r.status, 302)
                    self.assertEqual(r.location, action(S, "entry"))
                    entry = c(r.location)
                    self.assertEqual(entry.status, 302)
                    self.assertEqual(entry.location, action(S, "library"))
                    lib = c(entry.location)
                    self.assertEqual(lib.status, 200)
                    self.assertIn("account", lib.json())

    def test_remember_me_decides_the_cookie_lifetime(self):
        for remember in (True, False):
            with self.subTest(remember=remember):
                c = Curl()
                r = sign_in(c, S, "demo", remember=remember)
                cookies = r.headers.get("set-cookie", [])
                session = [v for v in cookies if v.startswith("wordpress_logged_in_")]
                self.assertEqual(len(session), 1)
                self.assertEqual("Expires=" in session[0], remember)
                self.assertIn("Secure", session[0])


class Register(unittest.TestCase):
    def test_registration_form_and_confirmation(self):
        c = Curl()
        r = c(action(S, "register"))
        self.assertEqual(r.status, 200)
        form = next(f for f in Forms(r.text).forms if "email" in f["fields"])
        target = urllib.parse.urljoin(action(S, "register"), form["attrs"]["action"])
        q = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)
        self.assertEqual(urllib.parse.urlsplit(target).path, "/wp-admin/admin-post.php")
        self.assertEqual(q["action"], ["tsh_register"])
        self.assertEqual(form["attrs"]["method"].lower(), "post")
        done = c(target, data={"email": "new.customer@example.com"})
        self.assertEqual(done.status, 200)
        self.assertRegex(Forms(done.text).text, re.compile("check your email|password setup link", re.I))
        self.assertIn("new.customer@example.com", control("GET", "/registrations"))

    def test_missing_register_action_falls_back_to_the_customer_area(self):
        for code in (404, 400):
            with self.subTest(code=code):
                control("POST", "/faults", {"kind": "register-missing", "code": code})
                try:
                    c = Curl()
                    self.assertEqual(c(action(S, "register")).status, code)
                    page = c(site_url(S, "/my-account/"))
                    self.assertEqual(page.status, 200)
                    forms = [f for f in Forms(page.text).forms
                             if "email" in f["fields"] and ({"register", "woocommerce-form-register"} & set(f["classes"]))]
                    self.assertEqual(len(forms), 1)
                    target = urllib.parse.urljoin(site_url(S, "/my-account/"), forms[0]["attrs"]["action"])
                    self.assertEqual(urllib.parse.urlsplit(target).path.rstrip("/"), "/my-account")
                    done = c(target, data={"email": "fallback@example.com"})
                    self.assertRegex(Forms(done.text).text, re.compile("check your email|password setup link", re.I))
                finally:
                    control("DELETE", "/faults")


class Library(unittest.TestCase):
    def test_library_requires_a_session(self):
        self.assertEqual(library(Curl()).status, 401)

    def test_library_is_one_account_library_object(self):
        c = signed_in()
        r = library(c)
        self.assertEqual(r.status, 200)
        lib = json.loads(r.text)
        self.assertEqual(set(lib), {"account", "logout", "grants"})
        self.assertTrue(lib["account"])
        logout = urllib.parse.urlsplit(lib["logout"])
        self.assertTrue(shop(lib["logout"], S))
        self.assertEqual(logout.path, "/wp-admin/admin-post.php")
        self.assertEqual(urllib.parse.parse_qs(logout.query)["action"], ["tsh_logout"])
        grants = lib["grants"]
        for g in grants:
            with self.subTest(grant=g["url"]):
                self.assertTrue({"product", "kind", "version", "url"} <= set(g))
                self.assertTrue(shop(g["url"], S))
                u = urllib.parse.urlsplit(g["url"])
                self.assertEqual(u.path, "/wp-admin/admin-post.php")
                self.assertIn(("action", "tsh_fetch"), urllib.parse.parse_qsl(u.query))
        installers = [g for g in grants if g["kind"] == "installer"]
        self.assertEqual({g.get("architecture") for g in installers}, {"x86_64", "arm64", "universal", None})
        versions = {}
        for g in installers:
            versions.setdefault(g["product"], set()).add(g["version"])
        self.assertTrue(any(len(v) > 1 for v in versions.values()), "some product has several versions")
        self.assertIn("tindle-swellforge", {g["product"] for g in installers})
        self.assertTrue({g["kind"] for g in grants} - {"installer"}, "grants of other kinds")
        self.assertGreaterEqual(len({g["product"] for g in installers}), 5)

    def test_account_without_grants(self):
        lib = library(signed_in("newcomer")).json()
        self.assertEqual(lib["grants"], [])


class Downloads(unittest.TestCase):
    def matches(self, href, entry):
        u = urllib.parse.urlsplit(href)
        if not shop(href, S) or u.path not in ("", "/"):
            return False
        q = urllib.parse.parse_qsl(u.query, keep_blank_values=True)
        return ("download_file", entry["productID"]) in q and ("key", entry["downloadID"]) in q

    def links(self, c):
        page_url = site_url(S, "/my-account/downloads/")
        r = c(page_url)
        self.assertEqual(r.status, 200)
        forms = Forms(r.text)
        return forms, [urllib.parse.urljoin(r.info["url_effective"], h) for h in forms.links if "download_file=" in h]

    def test_downloads_page_lists_every_verified_release(self):
        forms, links = self.links(signed_in())
        self.assertIn("woocommerce-MyAccount-content", forms.classes)
        entries = effect_downloads()
        self.assertTrue(entries)
        for entry in entries:
            with self.subTest(archive=entry["archive"]):
                self.assertEqual(sum(self.matches(h, entry) for h in links), 1)
        unrelated = [h for h in links if not any(self.matches(h, e) for e in entries)]
        self.assertGreaterEqual(len(unrelated), 2)

    def test_downloads_page_without_session_has_no_customer_area(self):
        forms, links = self.links(Curl())
        self.assertNotIn("woocommerce-MyAccount-content", forms.classes)
        self.assertEqual(links, [])

    def test_shop_links_deliver_the_verified_archives(self):
        c = signed_in()
        _, links = self.links(c)
        for entry in effect_downloads():
            with self.subTest(archive=entry["archive"]):
                link = next(h for h in links if self.matches(h, entry))
                hop = c(link)
                self.assertEqual(hop.status, 302)
                self.assertIsNotNone(delivery(hop.location, S))
                f = c(hop.location)
                self.assertEqual(f.status, 200)
                self.assertEqual(f.ctype, "application/zip")
                self.assertEqual(hashlib.sha256(f.body).hexdigest(), entry["archiveSHA256"])
                self.assertEqual(int(f.header("content-length")), len(f.body))
                # Unpacked exactly as the program does it.
                with tempfile.TemporaryDirectory() as tmp:
                    archive = os.path.join(tmp, entry["archive"])
                    with open(archive, "wb") as out:
                        out.write(f.body)
                    pkg = os.path.splitext(entry["archive"])[0] + ".pkg"
                    os.mkdir(os.path.join(tmp, "x"))
                    u = run(["/usr/bin/unzip", "-qq", archive, pkg, "-d", os.path.join(tmp, "x")])
                    self.assertEqual(u.returncode, 0, u.stderr)
                    with open(os.path.join(tmp, "x", pkg), "rb") as p:
                        self.assertEqual(hashlib.sha256(p.read()).hexdigest(), entry["packageSHA256"])
                    check = run(["/usr/sbin/pkgutil", "--check-signature", os.path.join(tmp, "x", pkg)])
                    self.assertEqual(check.returncode, 0)

    def test_shop_links_without_session_are_not_files(self):
        link = site_url(S, "/?download_file=%s&key=%s" % (effect_downloads()[0]["productID"], effect_downloads()[0]["downloadID"]))
        r = Curl()(link, follow=True)
        self.assertEqual(r.ctype, "text/html")


class Fetch(unittest.TestCase):
    def test_every_grant_redirects_to_storage_and_is_served_as_a_file(self):
        c = signed_in()
        grants = library(c).json()["grants"]
        forms = set()
        pinned = {(e["product"], e["version"]): e for e in effect_downloads()}
        for g in grants:
            with self.subTest(grant=g["url"]):
                hop = c(g["url"])
                self.assertEqual(hop.status, 302)
                where = delivery(hop.location, S)
                self.assertIsNotNone(where, hop.location)
                forms.add(where)
                f = c(hop.location)
                self.assertEqual(f.status, 200)
                self.assertNotIn(f.ctype, ("text/html", "application/json", ""))
                self.assertEqual(int(f.header("content-length")), len(f.body))
                self.assertTrue(f.header("content-disposition").lower().startswith("attachment"))
                self.assertEqual(f.header("accept-ranges"), "bytes")
                if g["kind"] == "installer" and (g["product"], g["version"]) in pinned:
                    self.assertEqual(hashlib.sha256(f.body).hexdigest(), pinned[(g["product"], g["version"])]["archiveSHA256"])
                elif g["kind"] == "installer":
                    with tempfile.NamedTemporaryFile(suffix=".pkg") as pkg:
                        pkg.write(f.body)
                        pkg.flush()
                        check = run(["/usr/sbin/pkgutil", "--check-signature", pkg.name])
                        self.assertEqual(check.returncode, 0)
                        self.assertIn(S["installerSigner"], [line.strip() for line in check.stdout.decode().splitlines()])
        self.assertEqual(forms, {(0, "vhost"), (0, "path"), (1, "vhost"), (1, "path")})

    def test_fetch_without_session_is_refused(self):
        c = signed_in()
        url = library(c).json()["grants"][0]["url"]
        r = Curl()(url)
        self.assertEqual(r.status, 401)
        self.assertEqual(r.ctype, "text/html")

    def test_both_address_forms_on_both_hosts_serve_the_same_file(self):
        c = signed_in()
        hop = c(library(c).json()["grants"][0]["url"])
        u = urllib.parse.urlsplit(hop.location)
        where = delivery(hop.location, S)
        key = u.path[1:] if where[1] == "vhost" else u.path[len("/tindlesounds26/"):]
        bodies = set()
        for host in S["storageHosts"]:
            for form in ("vhost", "path"):
                with self.subTest(host=host, form=form):
                    url = ("https://tindlesounds26.%s/%s?%s" % (host, key, u.query) if form == "vhost"
                           else "https://%s/tindlesounds26/%s?%s" % (host, key, u.query))
                    self.assertEqual(delivery(url, S), (S["storageHosts"].index(host), form))
                    r = Curl()(url)
                    self.assertEqual(r.status, 200)
                    bodies.add(hashlib.sha256(r.body).hexdigest())
        self.assertEqual(len(bodies), 1)

    def test_storage_refuses_what_the_site_did_not_sign(self):
        host = S["storageHosts"][0]
        table = [
            ("https://tindlesounds26.%s/releases/kelphall/Kelp-Hall-2.1.0-Intel.pkg" % host, 403),
            ("https://%s/tindlesounds26/releases/kelphall/Kelp-Hall-2.1.0-Intel.pkg?X-Tindle-Expires=9999999999&X-Tindle-Signature=00" % host, 403),
            ("https://%s/otherbucket/releases/kelphall/Kelp-Hall-2.1.0-Intel.pkg" % host, 404),
        ]
        for url, status in table:
            with self.subTest(url=url):
                self.assertEqual(Curl()(url).status, status)


class Ranges(unittest.TestCase):
    def test_range_requests(self):
        c = signed_in()
        hop = c(library(c).json()["grants"][0]["url"])
        full = Curl()(hop.location).body
        n = len(full)
        # Range header, status, expected slice
        table = [
            ("bytes=0-99", 206, (0, 100)),
            ("bytes=100-", 206, (100, n)),
            ("bytes=-50", 206, (n - 50, n)),
            ("bytes=10-10", 206, (10, 11)),
            ("bytes=5-%d" % (n + 1000), 206, (5, n)),
            ("bytes=%d-" % n, 416, None),
            ("bytes=0-1,5-6", 200, (0, n)),
        ]
        for rng, status, part in table:
            with self.subTest(range=rng):
                r = Curl()(hop.location, headers=["Range: " + rng])
                self.assertEqual(r.status, status)
                if status == 206:
                    self.assertEqual(r.body, full[part[0]:part[1]])
                    self.assertEqual(r.header("content-range"), "bytes %d-%d/%d" % (part[0], part[1] - 1, n))
                    self.assertEqual(int(r.header("content-length")), part[1] - part[0])
                elif status == 416:
                    self.assertEqual(r.header("content-range"), "bytes */%d" % n)
                else:
                    self.assertEqual(r.body, full)

    def test_if_range_gives_the_part_only_of_the_same_file(self):
        c = signed_in()
        hop = c(library(c).json()["grants"][0]["url"])
        first = Curl()(hop.location)
        n, etag, modified = len(first.body), first.header("etag"), first.header("last-modified")
        self.assertTrue(etag and modified)
        # If-Range value, status
        table = [(etag, 206), (modified, 206), ('"another"', 200), ("Tue, 02 Jan 2024 00:00:00 GMT", 200)]
        for condition, status in table:
            with self.subTest(condition=condition):
                r = Curl()(hop.location, headers=["Range: bytes=100-", "If-Range: " + condition])
                self.assertEqual(r.status, status)
                self.assertEqual(r.body, first.body[100:] if status == 206 else first.body)
                self.assertEqual(int(r.header("content-length")), n - 100 if status == 206 else n)


class Logout(unittest.TestCase):
    def test_logout_link_is_one_time_and_ends_the_session(self):
        c = signed_in()
        link = library(c).json()["logout"]
        wrong = re.sub(r"_wpnonce=[^&]*", "_wpnonce=0000000000", link)
        self.assertNotEqual(wrong, link)
        refused = c(wrong)
        self.assertEqual(refused.status, 403)
        self.assertEqual(library(c).status, 200, "a wrong token leaves the session alone")
        before = control("GET", "/requests")[-1]["seq"]
        # Sent as the program does: one Cookie header, redirects not followed, cookie changes ignored.
        with open(c.jar) as jar:
            cookies = "; ".join("%s=%s" % (line.split("\t")[5], line.split("\t")[6].strip())
                                for line in jar if line.startswith("#HttpOnly_") and "wordpress_" in line)
        r = Curl()(link, headers=["Cookie: " + cookies], cookies=False)
        self.assertEqual(r.status, 302)
        self.assertTrue(shop(r.location, S))
        self.assertEqual(library(c).status, 401)
        seen = control("GET", "/requests?route=logout&since=%d" % before)
        self.assertEqual(len(seen), 1)
        self.assertEqual(seen[0]["headers"].get("Cookie"), cookies)
        again = c(link)
        self.assertNotEqual(again.status, 200)
        self.assertEqual(library(c).status, 401)
        self.assertEqual(library(signed_in()).status, 200, "other sessions are not affected")


class ReleasePage(unittest.TestCase):
    def test_release_page_lists_hub_installers(self):
        r = Curl()(site_url(S, "/tindle-hub/"))
        self.assertEqual(r.status, 200)
        self.assertEqual(r.location, "")
        found = hub_pattern(S["releaseHost"]).findall(r.text)
        self.assertEqual([v for _, v in found], ["1.4.2", "1.10.0", "1.9.9"])
        near_misses = [h for h in Forms(r.text).links if "Tindle-Sounds-Hub-9." in h]
        self.assertGreaterEqual(len(near_misses), 6)
        self.assertIn("9.9.9", r.text)
        for url, version in found:
            with self.subTest(version=version):
                f = Curl()(url)
                self.assertEqual(f.status, 200)
                self.assertEqual(f.location, "")
                self.assertNotIn(f.ctype, ("text/html", "application/json"))
                with tempfile.NamedTemporaryFile(suffix=".pkg") as pkg:
                    pkg.write(f.body)
                    pkg.flush()
                    self.assertEqual(run(["/usr/sbin/spctl", "--assess", "--type", "install", pkg.name]).returncode, 0)
                    out = run(["/usr/sbin/pkgutil", "--check-signature", pkg.name]).stdout.decode()
                    self.assertIn(S["installerSigner"], [line.strip() for line in out.splitlines()])

    def test_release_versions_can_be_replaced(self):
        try:
            control("PUT", "/hub-releases", {"versions": ["0.1.0"]})
            found = hub_pattern(S["releaseHost"]).findall(Curl()(site_url(S, "/tindle-hub/")).text)
            self.assertEqual([v for _, v in found], ["0.1.0"])
        finally:
            control("PUT", "/hub-releases", {"versions": ["1.4.2", "1.10.0", "1.9.9"]})


class WwwHost(unittest.TestCase):
    def test_www_form_serves_the_site(self):
        for path in (CATALOGUE, "/tindle-hub/", "/wp-login.php"):
            with self.subTest(path=path):
                self.assertEqual(Curl()("https://www.%s%s" % (S["siteHost"], path)).status, 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
