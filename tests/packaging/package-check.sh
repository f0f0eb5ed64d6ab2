# Sourced by the packaging tests: the package under test ($1, a .deb), a work folder removed on
# exit, and fail(), which counts every broken promise and says which.
set -u
package=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if [[ ! -f $package ]]; then
  echo "FAIL: no package at $package (the test packaging.build makes it)"
  exit 1
fi
