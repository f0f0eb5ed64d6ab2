#!/usr/bin/env python3
"""Every fault switch of the demo world does what it promises, seen through real curl.

Run through the world: site/world --settings BUILD/build-settings.json site/tests/fault_switches.py
"""

import hashlib
import os
import tempfile
import time
import unittest
import urllib.parse
import zipfile
import io

from worldtest import Curl, action, control, delivery, effect_downloads, hub_pattern, run, settings, shop, sign_in, site_url

S = settings()
CATALOGUE = site_url(S, "/wp-content/plugins/tindle-hub-accounts/catalogue.json")


def logged_handshakes(at_least, since=0, seconds=10):
    """What the site logged after `since`, once at least that many handshakes are in it: the site logs a
    refused handshake when the client has hung up, which may be just after the client has told its failure."""
    deadline = time.monotonic() + seconds
    while True:
        logged = control("GET", "/requests?since=%d" % since)
        if len([e for e in logged if e["route"] == "handshake"]) >= at_least or time.monotonic() > deadline:
            return logged
        time.sleep(0.02)


def session():
    c = Curl()
    assert sign_in(c, S, "demo").status == 302
    return c


def grant(c, product, kind="installer"):
    grants = c(action(S, "library")).json()["grants"]
    return next(g for g in grants if g["product"] == product and g["kind"] == kind)


def package_grant(c):
    return next(g for g in c(action(S, "library")).json()["grants"] if g["product"] == "kelphall" and g["version"] == "2.1.0")


def tools(body):
    """Exit status and output of the stand-in pkgutil and spctl on these bytes as a package."""
    with tempfile.NamedTemporaryFile(suffix=".pkg") as f:
        f.write(body)
        f.flush()
        p = run(["/usr/sbin/pkgutil", "--check-signature", f.name])
        s = run(["/usr/sbin/spctl", "--assess", "--type", "install", f.name])
        return p.returncode, [line.strip() for line in p.stdout.decode().splitlines()], s.returncode


class FaultCase(unittest.TestCase):
    def setUp(self):
        control("DELETE", "/faults")

    def tearDown(self):
        control("DELETE", "/faults")

    def fault(self, **fields):
        return control("POST", "/faults", fields)[0]


class Statuses(FaultCase):
    def test_http_errors_on_any_route(self):
        c = session()
        table = [
            ({"code": 500, "route": "library"}, action(S, "library"), 500),
            ({"code": 503, "route": "catalogue"}, CATALOGUE, 503),
            ({"code": 500, "route": "storage"}, None, 500),
            ({"code": 503}, site_url(S, "/tindle-hub/"), 503),
            ({"code": 500, "route": "fetch"}, "fetch", 500),
        ]
        for fields, url, status in table:
            with self.subTest(fault=fields):
                control("DELETE", "/faults")
                if url is None:
                    hop = c(package_grant(c)["url"])
                    url = hop.location
                elif url == "fetch":
                    url = package_grant(c)["url"]
                self.fault(kind="status", **fields)
                r = c(url)
                self.assertEqual(r.status, status)
                control("DELETE", "/faults")
                self.assertIn(c(url).status, (200, 302))

    def test_times_limits_a_fault_to_that_many_requests(self):
        self.fault(kind="status", code=500, route="catalogue", times=2)
        self.assertEqual([Curl()(CATALOGUE).status for _ in range(3)], [500, 500, 200])


class Stalls(FaultCase):
    def test_stall_outlasts_the_client_timeout(self):
        self.fault(kind="stall", seconds=60, route="catalogue")
        r = Curl()(CATALOGUE, max_time=2)
        self.assertEqual(r.exit, 28)  # operation timed out
        self.assertEqual(r.status, 0)

    def test_stall_in_the_middle_of_a_file(self):
        c = session()
        hop = c(package_grant(c)["url"])
        self.fault(kind="stall-body", seconds=60, bytes=1000)
        r = c(hop.location, max_time=2)
        self.assertEqual(r.exit, 28)
        self.assertEqual(r.status, 200)
        self.assertEqual(len(r.body), 1000)


class BrokenBodies(FaultCase):
    def test_truncated_and_cut_transfers(self):
        c = session()
        hop = c(package_grant(c)["url"])
        full = c(hop.location).body
        # kind, parameters, acceptable curl exit codes
        table = [
            ("truncate", {}, {18}),                 # partial file: fewer bytes than announced
            ("truncate", {"bytes": 10}, {18}),
            ("cut", {}, {18, 35, 56}),              # connection reset while receiving
            ("cut", {"bytes": 0}, {18, 35, 56, 52}),
            ("cut", {"at": 777, "seconds": 1}, {18, 35, 56}),  # read before the reset discards it
        ]
        for kind, params, exits in table:
            with self.subTest(kind=kind, params=params):
                control("DELETE", "/faults")
                self.fault(kind=kind, **params)
                r = c(hop.location)
                self.assertIn(r.exit, exits, r.info["stderr"])
                self.assertLess(len(r.body), len(full))
                self.assertEqual(r.body, full[:len(r.body)])
                if "bytes" in params and kind == "truncate":
                    self.assertEqual(len(r.body), params["bytes"])
                if "at" in params:
                    self.assertEqual(len(r.body), params["at"])

    def test_a_cut_at_a_byte_of_the_file_counts_from_the_file_not_the_part(self):
        c = session()
        hop = c(package_grant(c)["url"])
        full = c(hop.location).body
        self.fault(kind="cut", at=900, seconds=1)
        r = c(hop.location, headers=["Range: bytes=500-"])
        self.assertEqual(r.status, 206)
        self.assertEqual(r.body, full[500:900])

    def test_wrong_answers_to_a_request_for_part_of_a_file(self):
        c = session()
        hop = c(package_grant(c)["url"])
        first = c(hop.location)
        full, etag = first.body, first.header("etag")
        # fault, status, body, Content-Range
        n = len(full)
        table = [
            ({"kind": "range", "how": "ignore"}, 200, full, None),
            ({"kind": "range", "how": "refuse"}, 416, b"", "bytes */%d" % n),
            ({"kind": "range", "how": "mismatch"}, 206, full[1000:], "bytes 1000-%d/%d" % (n - 1, n)),
            ({"kind": "changed"}, 200, full, None),
        ]
        for fault, status, body, content_range in table:
            with self.subTest(fault=fault):
                control("DELETE", "/faults")
                self.fault(**fault)
                r = c(hop.location, headers=["Range: bytes=2000-", "If-Range: " + etag])
                self.assertEqual(r.status, status)
                self.assertEqual(r.body, body)
                self.assertEqual(r.header("content-range"), content_range)
        control("DELETE", "/faults")
        self.fault(kind="range", how="refuse", times=1)
        self.assertEqual(c(hop.location).status, 200, "a request for the whole file leaves the fault for a ranged one")
        self.assertEqual(c(hop.location, headers=["Range: bytes=2000-"]).status, 416)


    def test_unsized_file_ends_with_the_connection(self):
        c = session()
        hop = c(package_grant(c)["url"])
        full = c(hop.location).body
        self.fault(kind="unsized")
        r = c(hop.location)
        self.assertEqual(r.exit, 0, r.info["stderr"])
        self.assertEqual(r.body, full)
        self.assertNotIn("content-length", {k.lower() for k in r.headers})


class WrongContent(FaultCase):
    def test_page_or_json_where_a_file_is_expected(self):
        c = session()
        url = package_grant(c)["url"]
        for kind, ctype in (("html", "text/html"), ("json", "application/json")):
            for route in ("storage", "fetch"):
                with self.subTest(kind=kind, route=route):
                    control("DELETE", "/faults")
                    self.fault(kind=kind, route=route)
                    r = c(url, follow=True)
                    self.assertEqual(r.status, 200)
                    self.assertEqual(r.ctype, ctype)


class ForeignRedirect(FaultCase):
    def test_download_links_redirect_outside_the_trusted_hosts(self):
        c = session()
        entry = effect_downloads()[1]
        shop_link = site_url(S, "/?download_file=%s&key=%s" % (entry["productID"], entry["downloadID"]))
        for name, url in (("fetch", package_grant(c)["url"]), ("shop-download", shop_link)):
            for to in (None, "http://%s/tindlesounds26/x.pkg" % S["storageHosts"][0]):
                with self.subTest(link=name, to=to):
                    control("DELETE", "/faults")
                    self.fault(kind="foreign-redirect", **({"to": to} if to else {}))
                    r = c(url)
                    self.assertEqual(r.status, 302)
                    self.assertFalse(shop(r.location, S))
                    self.assertIsNone(delivery(r.location, S))


class Tampering(FaultCase):
    def test_tampered_packages(self):
        c = session()
        url = package_grant(c)["url"]
        signer = S["installerSigner"]
        maker_as_second = "2." + signer[2:]
        # how, pkgutil status, signer line present, spctl status, other expected line
        table = [
            (None, 0, True, 0, None),
            ("byte", 1, False, 3, None),
            ("unsigned", 1, False, 3, "Status: no signature"),
            ("signer", 0, False, 3, None),
            ("chain", 0, False, 3, maker_as_second),
        ]
        for how, pkg_status, has_signer, spctl_status, line in table:
            with self.subTest(how=how):
                control("DELETE", "/faults")
                if how:
                    self.fault(kind="tamper", how=how)
                body = c(url, follow=True).body
                p, lines, s = tools(body)
                self.assertEqual(p, pkg_status)
                self.assertEqual(signer in lines, has_signer)
                self.assertEqual(s, spctl_status)
                if line:
                    self.assertIn(line, lines)

    def test_tampered_archives(self):
        c = session()
        entry = next(e for e in effect_downloads() if e["product"] == "tindle-swellforge")
        url = grant(c, "tindle-swellforge")["url"]
        member = os.path.splitext(entry["archive"])[0] + ".pkg"
        for how in ("byte", "member", "signer", "unsigned"):
            with self.subTest(how=how):
                control("DELETE", "/faults")
                self.fault(kind="tamper", how=how)
                body = c(url, follow=True).body
                self.assertNotEqual(hashlib.sha256(body).hexdigest(), entry["archiveSHA256"])
                if how == "member":
                    names = zipfile.ZipFile(io.BytesIO(body)).namelist()
                    self.assertNotIn(member, names)
        control("DELETE", "/faults")
        self.assertEqual(hashlib.sha256(c(url, follow=True).body).hexdigest(), entry["archiveSHA256"])


class Sessions(FaultCase):
    def test_expired_session_switch(self):
        c = session()
        self.assertEqual(c(action(S, "library")).status, 200)
        self.fault(kind="expired")
        self.assertEqual(c(action(S, "library")).status, 401)
        self.assertEqual(c(package_grant_url := site_url(S, "/wp-admin/admin-post.php?action=tsh_fetch&grant=kelphall-2.1.0-x86_64")).status, 401)
        control("DELETE", "/faults")
        self.assertEqual(c(action(S, "library")).status, 200)
        self.assertEqual(c(package_grant_url).status, 302)

    def test_expire_ends_every_session_for_good(self):
        a, b = session(), session()
        control("POST", "/sessions/expire", {})
        self.assertEqual([a(action(S, "library")).status, b(action(S, "library")).status], [401, 401])
        self.assertEqual(session()(action(S, "library")).status, 200)


class Pages(FaultCase):
    def test_downloads_page_without_customer_area(self):
        c = session()
        self.fault(kind="no-content")
        r = c(site_url(S, "/my-account/downloads/"))
        self.assertEqual(r.status, 200)
        self.assertIn("download_file=", r.text)
        self.assertNotIn("woocommerce-MyAccount-content", r.text)


class LargeFile(FaultCase):
    GIB = 1 << 30

    def test_download_links_lead_to_a_1_gib_file(self):
        c = session()
        self.fault(kind="large")
        hop = c(package_grant(c)["url"])
        self.assertEqual(hop.status, 302)
        self.assertIsNotNone(delivery(hop.location, S))
        head = c(hop.location, method="HEAD")
        self.assertEqual(int(head.header("content-length")), self.GIB)
        tail = c(hop.location, headers=["Range: bytes=-4096"])
        self.assertEqual(tail.status, 206)
        self.assertEqual(tail.header("content-range"), "bytes %d-%d/%d" % (self.GIB - 4096, self.GIB - 1, self.GIB))
        again = c(hop.location, headers=["Range: bytes=-4096"])
        self.assertEqual(tail.body, again.body)
        whole = c(hop.location, "-o", os.devnull, max_time=600)
        self.assertEqual(whole.exit, 0)
        self.assertEqual(whole.info["size_download"], self.GIB)

    def test_rate_limited_large_file(self):
        c = session()
        self.fault(kind="large", rate=1 << 20)
        hop = c(package_grant(c)["url"])
        self.assertIn("X-Tindle-Rate", hop.location)
        r = c(hop.location, "-o", os.devnull, max_time=2)
        self.assertEqual(r.exit, 28)
        self.assertLess(r.info["size_download"], 8 << 20)


class Certificates(FaultCase):
    """Each certificate fault fails the handshake for curl and Python's ssl with its own reason,
    on the hosts it names only; nothing is sent over it, and the site logs the handshake."""

    REASONS = {
        "certificate-other-host": ("no alternative certificate subject name", "Hostname mismatch"),
        "certificate-expired": ("expired", "certificate has expired"),
        "certificate-untrusted": ("unable to get local issuer certificate", "unable to get local issuer certificate"),
        "certificate-self-signed": ("self-signed certificate", "self-signed certificate"),
    }

    def python_handshake(self, host):
        import socket
        import ssl
        context = ssl.create_default_context()
        try:
            with socket.create_connection(("127.0.0.1", 443), timeout=10) as raw:
                with context.wrap_socket(raw, server_hostname=host):
                    return "accepted"
        except ssl.SSLCertVerificationError as err:
            return err.verify_message

    def test_every_certificate_fault_is_refused_for_its_hosts_only(self):
        kinds = [k for k in control("GET", "/fault-kinds") if k.startswith("certificate-")]
        self.assertEqual(sorted(kinds), sorted(self.REASONS))
        for kind, (curl_says, python_says) in self.REASONS.items():
            with self.subTest(kind=kind):
                control("DELETE", "/faults")
                since = max([r["seq"] for r in control("GET", "/requests")] or [0])
                self.fault(kind=kind, host=S["siteHost"] + "|" + S["releaseHost"])
                r = Curl()(CATALOGUE, headers=["Cookie: secret=1"])
                self.assertEqual(r.info["exitcode"], 60, r.info["stderr"])
                self.assertIn(curl_says, r.info["stderr"])
                self.assertIn(python_says, self.python_handshake(S["releaseHost"]))
                # Another host keeps the good certificate.
                self.assertEqual(self.python_handshake("www." + S["siteHost"]), "accepted")
                logged = logged_handshakes(2, since)
                handshakes = [e for e in logged if e["route"] == "handshake"]
                self.assertEqual(sorted(e["host"] for e in handshakes), sorted([S["siteHost"], S["releaseHost"]]))
                self.assertTrue(all(e["fault"] == kind and e["method"] == "TLS" for e in handshakes))
                self.assertEqual([e for e in logged if e["route"] != "handshake"], [], "nothing was sent")

    def test_a_client_that_goes_on_is_logged_with_the_certificate(self):
        self.fault(kind="certificate-self-signed", times=1)
        r = Curl()(CATALOGUE, "--insecure")
        self.assertEqual(r.status, 200)
        logged = control("GET", "/requests?route=catalogue")
        self.assertEqual(logged[-1]["certificate"], "certificate-self-signed")
        self.assertEqual(control("GET", "/faults"), [], "times counts handshakes")
        self.assertEqual(Curl()(CATALOGUE).status, 200, "the next handshake has the good certificate")

    def test_a_connection_kept_open_ends_when_a_certificate_fault_is_switched_on(self):
        import http.client
        import ssl
        kept = http.client.HTTPSConnection(S["siteHost"], context=ssl.create_default_context(), timeout=10)
        for _ in range(2):  # the connection is kept for the next request
            kept.request("GET", "/tindle-hub/")
            self.assertEqual(kept.getresponse().read()[:15], b"<!DOCTYPE html>")
        handshakes = len(control("GET", "/requests?route=handshake"))
        self.fault(kind="certificate-expired", host=S["siteHost"])
        with self.assertRaises((ConnectionError, http.client.HTTPException, OSError)):
            kept.request("GET", "/tindle-hub/")
            kept.getresponse().read()
        kept.close()
        with self.assertRaises(ssl.SSLCertVerificationError):
            kept.request("GET", "/tindle-hub/")
        self.assertEqual(len([e for e in logged_handshakes(handshakes + 1) if e["route"] == "handshake"]), handshakes + 1)

    def test_a_certificate_fault_takes_no_route(self):
        with self.assertRaises(Exception):
            self.fault(kind="certificate-expired", route="catalogue")
        self.assertEqual(control("GET", "/faults"), [])


class ReleasePage(FaultCase):
    def test_redirected_off_the_shop_to_the_same_page(self):
        self.fault(kind="foreign-redirect", route="release-page")
        c = Curl()
        r = c(site_url(S, "/tindle-hub/"), follow=True)
        self.assertEqual(r.status, 200)
        self.assertFalse(shop(r.info["url_effective"], S))
        self.assertRegex(r.body.decode(), hub_pattern(S["releaseHost"]))

    def test_padded_to_a_large_page(self):
        self.fault(kind="large", route="release-page", size=3000000)
        r = Curl()(site_url(S, "/tindle-hub/"))
        self.assertEqual(len(r.body), 3000000)
        self.assertRegex(r.body.decode(), hub_pattern(S["releaseHost"]))
        self.assertEqual(r.body[-10:], b" " * 10)


class Control(FaultCase):
    def test_unknown_kind_is_refused(self):
        with self.assertRaises(Exception):
            self.fault(kind="nonsense")
        self.assertEqual(control("GET", "/faults"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
