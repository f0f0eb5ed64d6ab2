#!/usr/bin/env python3
"""The verified effect releases the program ships match, byte for byte, what the world serves.

The archives are rebuilt from scratch here; a change to the demo payloads, the package format,
the signing identity or the zip layout makes the digests drift, and this test says which.
Refresh the list with: (cd site && python3 -m worldlib effect-downloads) > Resources/effect-downloads.json
"""

import json
import os
import re
import sys
import unittest

SITE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, SITE_DIR)
from worldlib import data, packages  # noqa: E402

HEX64 = re.compile(r"^[0-9a-f]{64}$")
REQUIRED = ("product", "productID", "downloadID", "archive", "architecture", "version", "archiveSHA256", "packageSHA256")
OPTIONAL = ("bundleShortVersion", "bundleBuildVersion", "bundleExecutableSHA256")


class PinnedDigests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(os.path.dirname(SITE_DIR), "Resources", "effect-downloads.json"), encoding="utf-8") as f:
            cls.pinned = json.load(f)
        cls.built = packages.effect_downloads()

    def test_every_served_release_is_pinned_with_the_same_values(self):
        self.assertEqual([e["archive"] for e in self.pinned], [e["archive"] for e in self.built])
        for pinned, built in zip(self.pinned, self.built):
            for key in REQUIRED + OPTIONAL:
                with self.subTest(archive=built["archive"], key=key):
                    self.assertEqual(pinned.get(key), built.get(key))

    def test_pinned_entries_are_well_formed(self):
        products = {p["id"] for p in data.builtin_products()}
        for entry in self.pinned:
            with self.subTest(archive=entry.get("archive")):
                self.assertTrue(set(REQUIRED) <= set(entry))
                self.assertTrue(set(entry) <= set(REQUIRED + OPTIONAL))
                self.assertTrue(all(isinstance(v, str) for v in entry.values()))
                for key in ("archiveSHA256", "packageSHA256", "bundleExecutableSHA256"):
                    if key in entry:
                        self.assertRegex(entry[key], HEX64)
                self.assertIn(entry["product"], products)
                self.assertIn(entry["architecture"], ("arm64", "x86_64", "universal"))
                self.assertTrue(entry["archive"].endswith(".zip"))

    def test_building_twice_gives_the_same_bytes(self):
        entry = data.EFFECTS[0]
        self.assertEqual(packages.effect_archive(entry), packages.effect_archive(entry))
        self.assertEqual(packages.hub_package("1.10.0", packages.maker_identity()),
                         packages.hub_package("1.10.0", packages.maker_identity()))


if __name__ == "__main__":
    unittest.main(verbosity=2)
