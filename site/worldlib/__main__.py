"""Command line of the world's file builder.

  effect-downloads        print the verified-release list matching the archives the world serves
  seed-home DIR           put older demo bundles into a fresh home folder DIR
  package FILE PRODUCT VERSION [ARCH]   write one maker-signed product package
"""

import json
import os
import sys

from . import data, packages


def seed_home(home):
    for pid, version in data.SEEDED_HOME:
        for path, content, mode in packages.bundle_files(data.product(pid), version, "universal"):
            target = os.path.join(home, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(content)
            os.chmod(target, mode)


def main(argv):
    if argv[:1] == ["effect-downloads"]:
        sys.stdout.write(json.dumps(packages.effect_downloads(), indent=2) + "\n")
    elif argv[:1] == ["seed-home"] and len(argv) == 2:
        seed_home(argv[1])
    elif argv[:1] == ["package"] and len(argv) in (4, 5):
        arch = argv[4] if len(argv) == 5 else None
        with open(argv[1], "wb") as f:
            f.write(packages.product_package(argv[2], argv[3], arch, packages.maker_identity()))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


sys.exit(main(sys.argv[1:]))
