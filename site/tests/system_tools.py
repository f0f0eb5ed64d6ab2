#!/usr/bin/env python3
"""The stand-in pkgutil, spctl and xdg-open at their fixed paths inside the demo world.

Run through the world: site/world --settings BUILD/build-settings.json site/tests/system_tools.py
"""

import json
import os
import plistlib
import re
import tempfile
import unittest

from worldtest import run, settings
from worldlib import data, faults, packages

S = settings()
PKGUTIL, SPCTL, XDG_OPEN = "/usr/sbin/pkgutil", "/usr/sbin/spctl", "/usr/bin/xdg-open"


def signer_lines(output):
    # As the program reads it: split at every newline character, trim spaces and tabs.
    return [line.strip(" \t") for line in re.split(r"[\n\v\f\r\x85\u2028\u2029]", output)]


class Tools(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        good = packages.product_package("kelphall", "2.1.0", "x86_64", packages.maker_identity())
        files = {
            "good.pkg": good,
            "hub.pkg": packages.hub_package("1.10.0", packages.maker_identity()),
            "byte.pkg": faults.tamper(good, "x.pkg", {"how": "byte"}),
            "unsigned.pkg": faults.tamper(good, "x.pkg", {"how": "unsigned"}),
            "other-developer.pkg": faults.tamper(good, "x.pkg", {"how": "signer"}),
            "maker-second.pkg": faults.tamper(good, "x.pkg", {"how": "chain"}),
            "truncated.pkg": good[:3000],
            "archive.pkg": packages.effect_archive(data.EFFECTS[0]),
            "text.pkg": b"not a package\n",
        }
        cls.paths = {}
        for name, content in files.items():
            cls.paths[name] = os.path.join(cls.tmp.name, name)
            with open(cls.paths[name], "wb") as f:
                f.write(content)
        cls.paths["missing.pkg"] = os.path.join(cls.tmp.name, "missing.pkg")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_tools_are_in_place_and_unzip_is_the_real_one(self):
        for path in (PKGUTIL, SPCTL, XDG_OPEN, "/usr/bin/unzip"):
            with self.subTest(path=path):
                self.assertTrue(os.access(path, os.X_OK))
        self.assertIn(b"Info-ZIP", run(["/usr/bin/unzip", "-v"]).stdout)

    def test_signature_check_and_policy(self):
        # file, pkgutil status, signer line present, spctl status
        table = [
            ("good.pkg", 0, True, 0),
            ("hub.pkg", 0, True, 0),
            ("byte.pkg", 1, False, 3),
            ("unsigned.pkg", 1, False, 3),
            ("other-developer.pkg", 0, False, 3),
            ("maker-second.pkg", 0, False, 3),
            ("truncated.pkg", 1, False, 3),
            ("archive.pkg", 1, False, 3),
            ("text.pkg", 1, False, 3),
            ("missing.pkg", 1, False, 1),
        ]
        for name, pkg_status, signed, spctl_status in table:
            with self.subTest(file=name):
                p = run([PKGUTIL, "--check-signature", self.paths[name]])
                self.assertEqual(p.returncode, pkg_status, p.stdout)
                self.assertEqual(S["installerSigner"] in signer_lines(p.stdout.decode()), signed)
                s = run([SPCTL, "--assess", "--type", "install", self.paths[name]])
                self.assertEqual(s.returncode, spctl_status, s.stderr)

    def test_chain_is_printed_signer_first(self):
        out = run([PKGUTIL, "--check-signature", self.paths["maker-second.pkg"]]).stdout.decode()
        numbered = [line for line in signer_lines(out) if re.match(r"^\d+\. ", line)]
        self.assertEqual(numbered[0], "1. Developer ID Installer: Quillmark Audio (Q7QX2M4K9D)")
        self.assertEqual(numbered[1], "2." + S["installerSigner"][2:])
        good = signer_lines(run([PKGUTIL, "--check-signature", self.paths["good.pkg"]]).stdout.decode())
        self.assertEqual([line for line in good if re.match(r"^\d+\. ", line)][0], S["installerSigner"])

    def test_unsupported_invocations_fail(self):
        for cmd in ([PKGUTIL, "--pkgs"], [PKGUTIL], [SPCTL, "--assess", self.paths["good.pkg"]],
                    [SPCTL, "--assess", "--type", "execute", self.paths["good.pkg"]]):
            with self.subTest(cmd=cmd[1:]):
                self.assertNotEqual(run(cmd).returncode, 0)

    def opened(self):
        path = os.path.join(os.environ["TINDLE_WORLD_DIR"], "opened.log")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return [json.loads(line) for line in f]

    def test_open_records_the_hand_off(self):
        before = len(self.opened())
        self.assertEqual(run([XDG_OPEN, self.paths["good.pkg"]]).returncode, 0)
        self.assertEqual(run([XDG_OPEN, self.paths["missing.pkg"]]).returncode, 2)
        flag = os.path.join(os.environ["TINDLE_WORLD_DIR"], "open-fails")
        open(flag, "w").close()
        try:
            self.assertEqual(run([XDG_OPEN, self.paths["good.pkg"]]).returncode, 4)
        finally:
            os.remove(flag)
        log = self.opened()[before:]
        self.assertEqual([(e["target"], e["status"]) for e in log],
                         [(self.paths["good.pkg"], 0), (self.paths["missing.pkg"], 2), (self.paths["good.pkg"], 4)])
        self.assertEqual(log[0]["package"]["version"], "2.1.0")
        self.assertTrue(log[0]["signedByMaker"])
        self.assertEqual(log[0]["installed"], [], "nothing is installed outside the world's home")

    def test_open_installs_into_the_world_home(self):
        home = os.environ["TINDLE_WORLD_HOME"]
        plist = os.path.join(home, "Library/Audio/Plug-Ins/VST3/Kelp Hall.vst3/Contents/Info.plist")
        env = dict(os.environ, HOME=home)
        # file, installed
        for name, installs in (("other-developer.pkg", False), ("good.pkg", True)):
            with self.subTest(file=name):
                self.assertEqual(run([XDG_OPEN, self.paths[name]], env=env).returncode, 0)
                with open(plist, "rb") as f:
                    version = plistlib.load(f)["CFBundleShortVersionString"]
                self.assertEqual(version, "2.1.0" if installs else "2.0.5")


if __name__ == "__main__":
    unittest.main(verbosity=2)
