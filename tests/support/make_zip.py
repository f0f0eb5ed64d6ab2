#!/usr/bin/env python3
"""Writes a zip archive for tests, including members no ordinary tool would make.

usage: make_zip.py OUT.zip MEMBERS_JSON
MEMBERS_JSON is a list of {"name": N, "text": T} (a file with that text), {"name": N, "file": PATH}
(a file with PATH's bytes) or {"name": N, "link": TARGET} (a symbolic link). Names are stored as
given, so absolute names and ".." parts reach the archive unchanged.
"""

import json
import stat
import sys
import zipfile


def main(out, members):
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for member in members:
            info = zipfile.ZipInfo(member["name"], date_time=(2024, 1, 1, 0, 0, 0))
            info.create_system = 3  # Unix, so the mode bits below are honoured
            if "link" in member:
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, member["link"])
                continue
            info.external_attr = (stat.S_IFREG | 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            if "file" in member:
                with open(member["file"], "rb") as f:
                    archive.writestr(info, f.read())
            else:
                archive.writestr(info, member["text"].encode())


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore")  # duplicate names are wanted in some archives
    main(sys.argv[1], json.loads(sys.argv[2]))
