"""The build settings the world takes its host names and signer line from."""

import json

# A host outside the trusted set, used by the foreign-redirect fault. It resolves inside the
# world and is served too, so that a client wrongly following such a redirect shows up in the
# request log instead of failing silently.
OUTSIDE_HOST = "mirror.outside.example"


class Settings:
    def __init__(self, path):
        with open(path, encoding="utf-8") as f:
            raw = json.load(f)
        self.path = path
        self.site = raw["siteHost"].lower()
        self.storage = [h.lower() for h in raw["storageHosts"]]
        if len(self.storage) != 2:
            raise ValueError("storageHosts must name two hosts")
        self.release = raw["releaseHost"].lower()
        self.signer = raw["installerSigner"]

    def world_hosts(self):
        """Every name the world answers for, in the order the hosts file lists them."""
        from .data import BUCKET
        hosts = [self.site, "www." + self.site]
        for s in self.storage:
            hosts += [s, BUCKET + "." + s]
        return hosts + [self.release, OUTSIDE_HOST]
