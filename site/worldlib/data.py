"""What the stand-in shop knows: accounts, grants, shop downloads, releases.

Everything here is fixed demo data. Host names are never written here: they come from the
build settings (see settings.py) and are passed in where an address is built.
"""

import json
import os

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILTIN_CATALOGUE = os.path.join(REPO, "Resources", "catalogue.json")
EFFECT_DOWNLOADS = os.path.join(REPO, "Resources", "effect-downloads.json")

BUCKET = "tindlesounds26"

# Products the published catalogue carries beyond the program's built-in one, so that a
# refreshed catalogue visibly differs from the built-in copy.
EXTRA_PRODUCTS = [
    {"id": "mirewood-piano", "name": "Mirewood Piano", "category": "Instrument",
     "bundle": "audio.tindle.mirewood", "alias": ""},
    {"id": "ember-delay", "name": "Ember Delay", "category": "Effect",
     "bundle": "audio.tindle.emberdelay", "alias": "Ember"},
]

PASSWORD = "tindle-demo"

# Demo accounts. "second" is how the account proves a second factor:
#   None        - password only
#   "authcode"  - an authenticator code (or one of its backup codes)
#   "backup"    - only backup codes are set up, so the site asks for a backup code
#   "enrol"     - the account must enable an authenticator before it may sign in
ACCOUNTS = [
    {"login": "demo", "email": "demo@example.com", "name": "Demo Customer",
     "password": PASSWORD, "second": None, "grants": "full"},
    {"login": "twofactor", "email": "twofactor@example.com", "name": "Two Factor Customer",
     "password": PASSWORD, "second": "authcode", "code": "424242", "backup": "31415926",
     "grants": "full"},
    {"login": "backup", "email": "backup@example.com", "name": "Backup Code Customer",
     "password": PASSWORD, "second": "backup", "backup": "27182818", "grants": "full"},
    {"login": "enrol", "email": "enrol@example.com", "name": "Enrolling Customer",
     "password": PASSWORD, "second": "enrol", "grants": "full"},
    {"login": "newcomer", "email": "newcomer@example.com", "name": "New Customer",
     "password": PASSWORD, "second": None, "grants": "none"},
]

# Installer grants of the full library: several versions and every architecture form
# ("x86_64", "arm64", "universal" and none), so that updates, other-Mac-only products and
# grants that are never candidates all appear.
INSTALLERS = [
    ("kelphall", "2.0.5", "x86_64"),
    ("kelphall", "2.1.0", "x86_64"),
    ("kelphall", "2.2.0", "arm64"),
    ("kelpbhall", "1.4.0", "universal"),
    ("fernloft", "3.0.1", "x86_64"),
    ("fernloft", "3.0.1", "arm64"),
    ("moss-upright", "1.0.0", None),
    ("glasswing-strings", "1.2.0", "arm64"),
    ("lanternverb", "1.0.0", "x86_64"),
    ("lanternverb", "1.1.0", "universal"),
    ("track-nest", "5.2.0", "universal"),
    ("kiko-tuner", "0.9.0", "universal"),
    ("mirewood-piano", "1.0.0", "universal"),
]

# Grants of other kinds: not installers, so they are never filtered by architecture.
OTHER_FILES = [
    # product, kind, version, file name, content type
    ("kelphall", "presets", "1.0", "Kelp-Hall-Presets-1.0.zip", "application/zip"),
    ("track-nest", "manual", "5.2", "TrackNest-5.2-Manual.pdf", "application/pdf"),
]

# Effect releases delivered as verified zip archives. The first is also granted through the
# fetch action; the others only through the shop's own download list.
EFFECTS = [
    {"product": "tindle-swellforge", "productID": "4821",
     "downloadID": "7c1e5a2b-3f4d-4e8a-9b61-0d2f8c4a6e13",
     "archive": "Swellforge-1.3.0.zip", "architecture": "universal", "version": "1.3.0",
     "bundleShortVersion": "1.3", "bundleBuildVersion": "1300", "pinExecutable": True,
     "fetchGrant": True},
    {"product": "tindle-driftforge", "productID": "4822",
     "downloadID": "b2d94f60-8a1e-4c37-a5f2-6e0b91d3c7a4",
     "archive": "Driftforge-2.0.1.zip", "architecture": "universal", "version": "2.0.1",
     "bundleShortVersion": "2.0.1", "bundleBuildVersion": "2010", "pinExecutable": False},
    {"product": "hollow-echo", "productID": "4830",
     "downloadID": "e5a1c9d7-2b48-4f06-8d3e-9c7f1a2b5e60",
     "archive": "Hollow-Echo-1.1.0-Intel.zip", "architecture": "x86_64", "version": "1.1.0"},
    {"product": "hollow-echo", "productID": "4831",
     "downloadID": "0f6b3e8a-d1c4-47a9-b25e-7a8c6d4e1f92",
     "archive": "Hollow-Echo-1.1.0-AppleSilicon.zip", "architecture": "arm64", "version": "1.1.0"},
]

# Shop download links that belong to no verified release (a wrong key, another path, a
# product the program does not verify). They must never turn into grants.
UNRELATED_DOWNLOADS = [
    ("Swellforge 1.2 (previous key)", "/?download_file=4821&order=wc_order_Q1x8&key=00000000-0000-4000-8000-000000000000"),
    ("Driftforge manual", "/shop/?download_file=4822&key=b2d94f60-8a1e-4c37-a5f2-6e0b91d3c7a4"),
    ("Thistle Saturator", "/?download_file=4840&order=wc_order_Q1x8&key=4f1d2c3b-5a6e-4b7c-8d9e-0a1b2c3d4e5f"),
    # A link a browser cannot resolve (a space in its host): readers must skip it, not give up.
    ("Mistyped mirror", "https://tindle sounds.example/?download_file=4841&key=9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b"),
]

# Hub installers on the release host, oldest first as the page lists them.
HUB_VERSIONS = ["1.4.2", "1.10.0", "1.9.9"]

# Bundles found in a fresh demo home, older than what the library grants, so updates show.
SEEDED_HOME = [
    ("kelphall", "2.0.5"),
    ("tindle-swellforge", "1.2.0"),
    ("lanternverb", "1.0.0"),
    ("track-nest", "5.1.0"),
]

ARCH_LABEL = {"universal": "Universal", "x86_64": "Intel", "arm64": "AppleSilicon", None: ""}


def builtin_products():
    with open(BUILTIN_CATALOGUE, encoding="utf-8") as f:
        return json.load(f)


def published_catalogue():
    """The catalogue the site publishes: the built-in one plus newer products."""
    products = builtin_products()
    known = {p["id"] for p in products}
    return products + [p for p in EXTRA_PRODUCTS if p["id"] not in known]


def product(pid):
    for p in published_catalogue():
        if p["id"] == pid:
            return p
    raise KeyError(pid)


def account(name):
    name = name.strip().lower()
    for a in ACCOUNTS:
        if name in (a["login"], a["email"]):
            return a
    return None


def file_slug(text):
    return "-".join(text.split())


def installer_name(pid, version, arch):
    parts = [file_slug(product(pid)["name"]), version]
    if ARCH_LABEL[arch]:
        parts.append(ARCH_LABEL[arch])
    return "-".join(parts) + ".pkg"


def hub_installer_name(version):
    return "Tindle-Sounds-Hub-%s-macOS.pkg" % version


def effect(archive):
    for e in EFFECTS:
        if e["archive"] == archive:
            return e
    raise KeyError(archive)
