#!/usr/bin/env bash
# tindle-hub-lint answers: accepted (0), rejected with the first broken rule (1), unreadable (2).
set -u
builtin=$1
source "$(dirname "$0")/lint-expect.sh"

count=$(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))))' "$builtin")
expect 0 "accepted: $count products" -- "$builtin"

printf '[{"id":"ok","name":"Ok","category":"Effect","bundle":"","alias":""},{"id":"Foo","name":"Foo","category":"Effect","bundle":"","alias":""}]' > "$work/upper.json"
expect 1 'rejected: product 2 ("Foo"): id "Foo" must match ^[a-z0-9][a-z0-9-]*$' -- "$work/upper.json"

printf '[]' > "$work/empty.json"
expect 1 'rejected: the catalogue is empty' -- "$work/empty.json"

expect 2 "tindle-hub-lint: cannot read $work/missing.json" -- "$work/missing.json"
expect 2 "tindle-hub-lint: cannot read $work" -- "$work"
synopsis="usage: tindle-hub-lint CATALOGUE.json
       tindle-hub-lint --effects EFFECT-DOWNLOADS.json [ARCHIVE...]"
expect 2 "$synopsis" --

# --help and --version answer on standard output with status 0, as Linux programs do.
expect 0 "tindle-hub-lint $VERSION" -- --version
help=$("$LINT" --help 2>/dev/null); rc=$?
if [[ $rc -ne 0 || "$help" != "$synopsis"$'\n'* || "$help" != *"--version"* ]]; then
  echo "FAIL: tindle-hub-lint --help: status $rc, output '$help'"
  failures=$((failures + 1))
fi

exit $((failures > 0))
