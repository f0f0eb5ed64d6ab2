#!/usr/bin/env bash
# packaging.apt: apt can install the package on a fresh Debian 12: with nothing installed (an empty
# status) every dependency, and theirs, resolves from the Debian 12 package lists this machine
# holds. Simulated, so it takes seconds and installs nothing.
source "$(dirname "$0")/package-check.sh" "$1"

if ! compgen -G '/var/lib/apt/lists/*bookworm*_Packages*' >/dev/null; then
  echo "FAIL: no Debian 12 package lists on this machine: run apt-get update (scripts/install-deps does)"
  exit 1
fi

: >"$work/status"
apt-get install --simulate --no-install-recommends \
  -o Dir::State::status="$work/status" -o Dir::State::extended_states="$work/extended_states" \
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1 \
  "$(realpath "$package")" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }
grep -q '^Inst tindle-sounds-hub ' "$work/apt.log" || { cat "$work/apt.log"; fail "apt would not install the package"; }

exit $((failures > 0))
