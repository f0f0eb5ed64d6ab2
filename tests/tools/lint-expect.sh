# Sourced by the lint tests: a work folder removed on exit, and expect(), which runs
# tindle-hub-lint ($LINT) and counts every answer that differs in status or output.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # expect STATUS OUTPUT -- ARGS...
  local status=$1 output=$2; shift 3
  local got
  got=$("$LINT" "$@" 2>&1); local rc=$?
  if [[ $rc -ne $status || "$got" != "$output" ]]; then
    echo "FAIL: tindle-hub-lint $*: status $rc, output '$got' (wanted $status, '$output')"
    failures=$((failures + 1))
  fi
}
