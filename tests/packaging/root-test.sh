#!/usr/bin/env bash
# packaging.root: the package installed into a fresh root with dpkg (the dependencies count as
# installed as they are on this machine, whose libraries the installed program then runs on). The
# program, started by its bare name as the menu starts it, finds its resources and its helper in the
# root; --help and --version answer without a display; purging leaves no file behind.
source "$(dirname "$0")/package-check.sh" "$1"
version=$2
root=$work/root
admin=$root/var/lib/dpkg

mkdir -p "$admin/info" "$admin/updates"
cp /var/lib/dpkg/status "$admin/status"
while IFS= read -r installed; do : >"$admin/info/$installed.list"; done < <(dpkg-query -W -f '${binary:Package}\n')

dpkg --root="$root" --install "$package" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --install"; exit 1; }

lib=$root/usr/lib/tindle-sounds-hub
for file in usr/bin/tindle-sounds-hub usr/bin/tindle-hub-lint usr/lib/tindle-sounds-hub/tindle-hub-web \
            usr/share/man/man1/tindle-sounds-hub.1.gz usr/share/man/man1/tindle-hub-lint.1.gz; do
  [[ -x $root/$file || ( $file == *.gz && -f $root/$file ) ]] || fail "the package does not install /$file"
done

# Without a display, as a terminal outside the desktop has it.
export PATH="$root/usr/bin:$PATH"
answer() { env -u DISPLAY -u WAYLAND_DISPLAY "$@" 2>/dev/null; }
[[ $(answer tindle-sounds-hub --version) == "tindle-sounds-hub $version" ]] || fail "tindle-sounds-hub --version: $(answer tindle-sounds-hub --version)"
[[ $(answer tindle-hub-lint --version) == "tindle-hub-lint $version" ]] || fail "tindle-hub-lint --version: $(answer tindle-hub-lint --version)"
answer tindle-sounds-hub --help | grep -q '^Usage: tindle-sounds-hub' || fail "tindle-sounds-hub --help"
answer tindle-hub-lint --help | grep -q '^usage: tindle-hub-lint' || fail "tindle-hub-lint --help"
[[ $(answer tindle-hub-lint "$lib/Resources/catalogue.json") == accepted:* ]] || fail "the installed lint tool rejects the installed catalogue"

# Started by name from PATH in a home of its own, in a network namespace of its own (nothing leaves
# the machine), with a remembered session. Stopped once it has read its resources and started its
# helper, or after 30 seconds.
if [[ -z ${DISPLAY:-} ]]; then
  fail "the program's start needs a display: run under xvfb-run"
else
  home=$work/home
  # A remembered session: its restore is what starts the helper at launch (signed out, none starts).
  mkdir -p "$home/.config/tindle-sounds-hub"
  echo '{"TindleHubRememberedSession": true}' >"$home/.config/tindle-sounds-hub/settings.json"
  (cd "$home" && exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
     XDG_CACHE_HOME="$home/.cache" unshare --net strace -ff -qq -e trace=openat,execve -o "$work/trace" \
     tindle-sounds-hub >"$work/program.log" 2>&1) &
  program=$!
  # A file per process (-ff): one process's call is never split by another's in the middle.
  opened() { cat "$work"/trace.* 2>/dev/null | grep -q "openat(.*\"$lib/Resources/$1\", .*) = [0-9]"; }
  helper() { cat "$work"/trace.* 2>/dev/null | grep -q "execve(\"$lib/tindle-hub-web\", .*) = 0"; }
  for _ in $(seq 300); do
    opened catalogue.json && opened fonts/OpenSans-Regular.ttf && helper && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  opened catalogue.json || fail "the program did not read $lib/Resources/catalogue.json"
  opened fonts/OpenSans-Regular.ttf || fail "the program did not read its typeface from $lib/Resources/fonts"
  helper || fail "the program did not start its helper $lib/tindle-hub-web"
  pkill -TERM -P "$program" 2>/dev/null; kill -TERM "$program" 2>/dev/null
  wait "$program" 2>/dev/null
  if ((failures > 0)); then
    echo "--- the program's output:"; cat "$work/program.log"
  fi
fi

dpkg --root="$root" --purge tindle-sounds-hub >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
left=$(cd "$root" && find . -mindepth 1 ! -path ./var ! -path ./var/lib ! -path './var/lib/dpkg' ! -path './var/lib/dpkg/*')
[[ -z $left ]] || fail "purging left behind: $left"

exit $((failures > 0))
