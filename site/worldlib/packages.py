"""The demo files the world serves: the products' installer packages and bundles, the Hub's
package, the verified effect archives (and the list that pins their digests) and the other
grants, all in the package format of package_format.py.

Callers sign with maker_identity(), importable from here as from package_format.
"""

import os
import plistlib

from . import data
from .package_format import build_package, build_zip, maker_identity, sha256


def bundle_identifier(p):
    return p["bundle"] or "audio.tindle." + p["id"].replace("-", "")


def build_version(version):
    return "".join(version.split(".")) or "0"


def executable(p, version, arch):
    return ("#!/bin/sh\n# %s %s (%s): a demo build from the Tindle demo world.\necho '%s %s'\n"
            % (p["name"], version, arch or "any", p["name"], version)).encode()


def info_plist(p, version, kind, short=None, build=None):
    return plistlib.dumps({
        "CFBundleExecutable": p["name"],
        "CFBundleIdentifier": bundle_identifier(p),
        "CFBundleName": p["name"],
        "CFBundlePackageType": "APPL" if kind == "app" else "BNDL",
        "CFBundleShortVersionString": short or version,
        "CFBundleVersion": build or build_version(version),
    })


def bundle_files(p, version, arch, short=None, build=None):
    """The bundles a product installs, as (path, bytes, mode) relative to the install root."""
    if p["category"] in ("Instrument", "Effect"):
        places = [("Library/Audio/Plug-Ins/VST3", "vst3"), ("Library/Audio/Plug-Ins/Components", "component")]
    else:
        places = [("Applications", "app")]
    files = []
    for folder, ext in places:
        root = "%s/%s.%s/Contents" % (folder, p["name"], ext)
        files.append((root + "/Info.plist", info_plist(p, version, ext, short, build), 0o644))
        files.append((root + "/MacOS/" + p["name"], executable(p, version, arch), 0o755))
    return files


def product_package(pid, version, arch, identity=None, short=None, build=None):
    p = data.product(pid)
    info = {"identifier": "audio.tindle.pkg." + p["id"], "title": "%s %s" % (p["name"], version),
            "version": version, "architecture": arch or ""}
    return build_package(info, bundle_files(p, version, arch, short, build), identity)


HUB_PRODUCT = {"id": "tindle-sounds-hub", "name": "Tindle Sounds Hub", "category": "Application",
               "bundle": "audio.tindle.soundshub", "alias": ""}


def hub_package(version, identity=None):
    info = {"identifier": "audio.tindle.pkg.soundshub", "title": "Tindle Sounds Hub %s" % version,
            "version": version, "architecture": "universal"}
    return build_package(info, bundle_files(HUB_PRODUCT, version, "universal"), identity)


def effect_package(entry, identity=None):
    return product_package(entry["product"], entry["version"], entry["architecture"], identity,
                           entry.get("bundleShortVersion"), entry.get("bundleBuildVersion"))


def package_name(archive):
    return os.path.splitext(archive)[0] + ".pkg"


def effect_archive(entry, package=None):
    if package is None:
        package = effect_package(entry, maker_identity())
    readme = ("%s %s\n\nOpen %s to install. Demo release of the Tindle demo world.\n"
              % (data.product(entry["product"])["name"], entry["version"], package_name(entry["archive"]))).encode()
    return build_zip([(package_name(entry["archive"]), package), ("Read Me.txt", readme)])


def effect_downloads():
    """The verified-release list the program ships, computed from the files the world serves."""
    out = []
    for e in data.EFFECTS:
        package = effect_package(e, maker_identity())
        entry = {k: e[k] for k in ("product", "productID", "downloadID", "archive", "architecture", "version")}
        entry["archiveSHA256"] = sha256(effect_archive(e, package))
        entry["packageSHA256"] = sha256(package)
        if "bundleShortVersion" in e:
            entry["bundleShortVersion"] = e["bundleShortVersion"]
            entry["bundleBuildVersion"] = e["bundleBuildVersion"]
        if e.get("pinExecutable"):
            p = data.product(e["product"])
            entry["bundleExecutableSHA256"] = sha256(executable(p, e["version"], e["architecture"]))
        out.append(entry)
    return out


def other_file(name):
    """Deterministic stand-ins for grants that are not installers."""
    if name.endswith(".zip"):
        return build_zip([("Presets/Init.preset", b"demo preset\n"), ("Presets/Warm Hall.preset", b"demo preset\n")])
    return (b"%PDF-1.4\n% Demo manual from the Tindle demo world.\n1 0 obj << /Type /Catalog >> endobj\n"
            b"trailer << /Root 1 0 R >>\n%%EOF\n")
