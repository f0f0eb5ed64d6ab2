#!/usr/bin/env python3
"""Writes a zip archive for tests, including members no ordinary tool would make.

usage: make_zip.py OUT.zip MEMBERS_JSON
MEMBERS_JSON is a list of {"name": N, "text": T} (a file with that text), {"name": N, "file": PATH}
(a file with PATH's bytes), {"name": N, "zeros": COUNT} (that many zero bytes) or {"name": N,
"link": TARGET} (a symbolic link). Names are stored as given, so absolute names and ".." parts
reach the archive unchanged. Any member may add "declared": SIZE, the uncompressed size its
headers claim whatever its data inflates to (a zip bomb), or "fifo": true, to be marked a named pipe.
"""

import json
import stat
import struct
import sys
import zipfile

LOCAL_UNCOMPRESSED_SIZE = 22  # offset of the size in a local file header


def main(out, members):
    declared = []  # (local header offset, size) to write over once the archive is closed
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for member in members:
            info = zipfile.ZipInfo(member["name"], date_time=(2024, 1, 1, 0, 0, 0))
            info.create_system = 3  # Unix, so the mode bits below are honoured
            if "link" in member:
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
                archive.writestr(info, member["link"])
                continue
            kind = stat.S_IFIFO if member.get("fifo") else stat.S_IFREG
            info.external_attr = (kind | 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            if "file" in member:
                with open(member["file"], "rb") as f:
                    archive.writestr(info, f.read())
            elif "zeros" in member:
                archive.writestr(info, bytes(member["zeros"]))
            else:
                archive.writestr(info, member["text"].encode())
            if "declared" in member:
                info.file_size = member["declared"]  # the central directory is written from this
                declared.append((info.header_offset, member["declared"]))
    if declared:
        with open(out, "r+b") as f:
            for offset, size in declared:
                f.seek(offset + LOCAL_UNCOMPRESSED_SIZE)
                f.write(struct.pack("<I", size))


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore")  # duplicate names are wanted in some archives
    main(sys.argv[1], json.loads(sys.argv[2]))
