#!/usr/bin/env bash
# tindle-hub-lint --effects: the list as the program loads it, and archives checked against it.
# Archives are the demo world's own verified releases, built by its package library.
set -u
list=$1
site=$2
source "$(dirname "$0")/lint-expect.sh"

# The world's archives for every entry of the shipped list, by the names the list gives them.
PYTHONPATH=$site python3 - "$list" "$work" <<'PY' || { echo "FAIL: cannot build the demo archives"; exit 1; }
import json, os, sys
from worldlib import data, packages
for entry in json.load(open(sys.argv[1])):
    with open(os.path.join(sys.argv[2], entry["archive"]), "wb") as f:
        f.write(packages.effect_archive(data.effect(entry["archive"])))
PY

count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$list")
expect 0 "accepted: $count verified releases" -- --effects "$list"

mapfile -t archives < <(python3 -c 'import json,sys; [print(e["archive"]) for e in json.load(open(sys.argv[1]))]' "$list")
verified="accepted: $count verified releases"
paths=()
for a in "${archives[@]}"; do
  line=$(python3 -c 'import json,sys; e=[e for e in json.load(open(sys.argv[1])) if e["archive"]==sys.argv[2]][0]; print("verified: %s (%s %s)" % (e["archive"], e["product"], e["version"]))' "$list" "$a")
  verified+=$'\n'"$line"
  paths+=("$work/$a")
done
expect 0 "$verified" -- --effects "$list" "${paths[@]}"

# A flipped byte at the end of the package member, the archive rebuilt with a fresh CRC: unzip takes
# the package out, and both digests differ.
first=${archives[0]}
mkdir "$work/tampered"
python3 - "$work/$first" "$work/tampered/$first" <<'PY'
import sys, zipfile, io
src = zipfile.ZipFile(sys.argv[1])
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as z:
    for info in src.infolist():
        data = src.read(info)
        if info.filename.endswith(".pkg"):
            data = data[:-1] + bytes([data[-1] ^ 1])
        z.writestr(info, data)
open(sys.argv[2], "wb").write(out.getvalue())
PY
got=$("$LINT" --effects "$list" "$work/tampered/$first" 2>&1); rc=$?
if [[ $rc -ne 1 || "$got" != *"mismatch: $first: archive SHA-256 "* || "$got" != *"mismatch: $first: package "*" SHA-256 "* ]]; then
  echo "FAIL: tampered archive: status $rc, output '$got'"
  failures=$((failures + 1))
fi

# An archive without the package member.
mkdir "$work/empty"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("Read Me.txt", "nothing")' "$work/empty/$first"
got=$("$LINT" --effects "$list" "$work/empty/$first" 2>&1); rc=$?
if [[ $rc -ne 1 || "$got" != *"mismatch: $first: unzip could not take the package "* ]]; then
  echo "FAIL: archive without its package: status $rc, output '$got'"
  failures=$((failures + 1))
fi

cp "$work/$first" "$work/Unknown-1.0.zip"
expect 1 "accepted: $count verified releases
mismatch: Unknown-1.0.zip: no entry names this archive" -- --effects "$list" "$work/Unknown-1.0.zip"

# The list's own rules: every key, digests in lower-case hex.
python3 -c 'import json,sys; l=json.load(open(sys.argv[1])); l[1]["archiveSHA256"]=l[1]["archiveSHA256"].upper(); json.dump(l, open(sys.argv[2], "w"))' "$list" "$work/upper.json"
product=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[1]["product"])' "$list")
expect 1 "rejected: entry 2 (\"$product\"): archiveSHA256 is not 64 lower-case hexadecimal digits" -- --effects "$work/upper.json"

python3 -c 'import json,sys; l=json.load(open(sys.argv[1])); del l[-1]["version"]; json.dump(l, open(sys.argv[2], "w"))' "$list" "$work/missing-key.json"
product=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[-1]["product"])' "$list")
expect 1 "rejected: entry $count (\"$product\") lacks the key \"version\"" -- --effects "$work/missing-key.json"

printf '{}' > "$work/object.json"
expect 1 'rejected: the document is not a JSON array' -- --effects "$work/object.json"

expect 2 "tindle-hub-lint: cannot read $work/missing.json" -- --effects "$work/missing.json"
expect 2 "usage: tindle-hub-lint CATALOGUE.json
       tindle-hub-lint --effects EFFECT-DOWNLOADS.json [ARCHIVE...]" -- --effects

exit $((failures > 0))
