#!/usr/bin/env python3
"""The world stays inside its namespaces, and TLS inside it is never weakened.

Run outside the world (it starts worlds itself): site/tests/isolation.py --settings BUILD/build-settings.json
"""

import argparse
import hashlib
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

from worldtest import SITE_DIR

WORLD = os.path.join(SITE_DIR, "world")
SETTINGS = None


def hosts_of(settings):
    sys.path.insert(0, SITE_DIR)
    from worldlib.settings import Settings
    return Settings(settings).world_hosts()


def digest(path):
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Outside(unittest.TestCase):
    """While a world runs, the machine outside it sees none of it."""

    WATCHED = ["/etc/hosts", "/etc/ssl/certs/ca-certificates.crt", "/usr/sbin/pkgutil", "/usr/sbin/spctl",
               "/usr/bin/xdg-open"]

    def test_nothing_resolves_or_listens_outside(self):
        before = {p: digest(p) for p in self.WATCHED}
        state = tempfile.mkdtemp(prefix="world-isolation-")
        inner = ('touch "$TINDLE_WORLD_DIR/inside-ready"; '
                 'while [ ! -e "$TINDLE_WORLD_DIR/outside-done" ]; do sleep 0.1; done; '
                 'curl -sS -o /dev/null https://$(python3 -c "import json,os;print(json.load(open(os.environ[\'TINDLE_BUILD_SETTINGS\']))[\'siteHost\'])")/')
        world = subprocess.Popen([WORLD, "--settings", SETTINGS, "--state", state, "sh", "-c", inner])
        try:
            while not os.path.exists(os.path.join(state, "inside-ready")):
                self.assertIsNone(world.poll(), "the world ended early")
                time.sleep(0.1)
            for host in hosts_of(SETTINGS):
                with self.subTest(host=host):
                    with self.assertRaises(socket.gaierror):
                        socket.getaddrinfo(host, 443)
                    r = subprocess.run(["curl", "-sS", "--max-time", "10", "https://%s/" % host], capture_output=True)
                    self.assertEqual(r.returncode, 6, r.stderr)  # could not resolve host
            for port in (443, 8790):
                with self.subTest(port=port):
                    with self.assertRaises(ConnectionRefusedError):
                        socket.create_connection(("127.0.0.1", port), timeout=5).close()
            for path, value in before.items():
                with self.subTest(path=path):
                    self.assertEqual(digest(path), value)
        finally:
            open(os.path.join(state, "outside-done"), "w").close()
            status = world.wait(timeout=120)
            shutil.rmtree(state, ignore_errors=True)
        self.assertEqual(status, 0, "inside, the site answered")
        for path, value in before.items():
            self.assertEqual(digest(path), value)


class Runner(unittest.TestCase):
    def test_exit_status_is_the_commands(self):
        for code in (0, 3, 42):
            with self.subTest(code=code):
                self.assertEqual(subprocess.run([WORLD, "--settings", SETTINGS, "sh", "-c", "exit %d" % code]).returncode, code)

    def test_stopping_the_runner_ends_the_world(self):
        state = tempfile.mkdtemp(prefix="world-stop-")
        try:
            world = subprocess.Popen([WORLD, "--settings", SETTINGS, "--state", state, "sh", "-c",
                                      'touch "$TINDLE_WORLD_DIR/inside-ready"; exec sleep 1000'])
            while not os.path.exists(os.path.join(state, "inside-ready")):
                self.assertIsNone(world.poll())
                time.sleep(0.1)
            with open(os.path.join(state, "world.pid")) as f:
                first = int(f.read())
            world.terminate()
            self.assertEqual(world.wait(timeout=60), 143)
            with self.assertRaises(ProcessLookupError):
                os.kill(first, 0)
            self.assertFalse(os.path.exists(os.path.join(state, "world.pid")))
        finally:
            shutil.rmtree(state, ignore_errors=True)

    def test_faults_for_the_whole_run(self):
        code = ("import json,os,subprocess\n"
                "s=json.load(open(os.environ['TINDLE_BUILD_SETTINGS']))\n"
                "url='https://%s/wp-content/plugins/tindle-hub-accounts/catalogue.json' % s['siteHost']\n"
                "for _ in range(2):\n"
                "    print(subprocess.run(['curl','-s','-o','/dev/null','-w','%{http_code}',url],capture_output=True).stdout.decode())\n"
                "print(subprocess.run(['curl','-s','-o','/dev/null','-w','%{http_code}','https://%s/tindle-hub/' % s['siteHost']],capture_output=True).stdout.decode())\n")
        r = subprocess.run([WORLD, "--settings", SETTINGS, "--fault", "status,code=503,route=catalogue|library",
                            "--fault", "stall,seconds=0,times=1", "/usr/bin/python3", "-c", code], capture_output=True)
        self.assertEqual(r.stdout.decode().split(), ["503", "503", "200"], r.stderr)
        bad = subprocess.run([WORLD, "--settings", SETTINGS, "--fault", "nonsense", "true"], capture_output=True)
        self.assertNotEqual(bad.returncode, 0)

    def test_temporary_state_is_removed(self):
        r = subprocess.run([WORLD, "--settings", SETTINGS, "sh", "-c", 'echo "$TINDLE_WORLD_DIR"'], capture_output=True)
        state = r.stdout.decode().strip()
        self.assertTrue(state)
        self.assertFalse(os.path.exists(state))

    def test_missing_prerequisites_are_one_line_errors(self):
        tmp = tempfile.mkdtemp(prefix="world-prereq-")
        try:
            bare = os.path.join(tmp, "bin")
            os.mkdir(bare)
            for tool in ("bash", "dirname", "id", "sed"):
                os.symlink(shutil.which(tool), os.path.join(bare, tool))
            # situation, command, environment, expected words
            table = [
                ("not root", ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", WORLD, "--settings", SETTINGS, "true"],
                 None, "root"),
                ("no unshare", [os.path.join(bare, "bash"), WORLD, "--settings", SETTINGS, "true"], {"PATH": bare}, "unshare"),
                ("no settings", [WORLD, "--settings", os.path.join(tmp, "none.json"), "true"], None, "settings"),
                ("no command", [WORLD, "--settings", SETTINGS], None, "command"),
            ]
            for situation, cmd, env, word in table:
                with self.subTest(situation=situation):
                    r = subprocess.run(cmd, capture_output=True, env=env)
                    self.assertNotEqual(r.returncode, 0)
                    lines = r.stderr.decode().strip().splitlines()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn(word, lines[0])
        finally:
            shutil.rmtree(tmp)


class Trust(unittest.TestCase):
    """Inside the world, only certificates from this run's CA are trusted."""

    def test_foreign_certificates_are_refused(self):
        tmp = tempfile.mkdtemp(prefix="world-trust-")
        script = os.path.join(tmp, "inside.sh")
        with open(script, "w") as f:
            f.write(r'''set -eu
site=$(python3 -c "import json,os;print(json.load(open(os.environ['TINDLE_BUILD_SETTINGS']))['siteHost'])")
cd "$1"
# A self-signed certificate, and one from another CA, both naming the site.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=$site" \
  -addext "subjectAltName=DNS:$site" -keyout self.key -out self.pem 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=Other CA" \
  -addext "basicConstraints=critical,CA:true" -keyout other-ca.key -out other-ca.pem 2>/dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=$site" -keyout other.key -out other.csr 2>/dev/null
printf 'subjectAltName=DNS:%s\n' "$site" > san.cnf
openssl x509 -req -in other.csr -CA other-ca.pem -CAkey other-ca.key -CAcreateserial -days 2 -extfile san.cnf -out other.pem 2>/dev/null
for name in self other; do
  openssl s_server -quiet -accept 127.0.0.1:$((8440 + ${#name})) -cert $name.pem -key $name.key -www >/dev/null 2>&1 &
done
for _ in $(seq 100); do
  (exec 3<>/dev/tcp/127.0.0.1/8444) 2>/dev/null && (exec 3<>/dev/tcp/127.0.0.1/8445) 2>/dev/null && break
  sleep 0.1
done
for port in 8444 8445; do
  set +e
  curl -sS -o /dev/null "https://$site:$port/" 2>/dev/null
  echo "curl $port $?"
  set -e
done
curl -sS -o /dev/null "https://$site/" && echo "curl world 0"
''')
        try:
            r = subprocess.run([WORLD, "--settings", SETTINGS, "bash", script, tmp], capture_output=True)
            out = r.stdout.decode().split("\n")
            self.assertEqual(r.returncode, 0, r.stderr)
            # 60: the peer's certificate cannot be authenticated with the known CA certificates
            self.assertIn("curl 8444 60", out)
            self.assertIn("curl 8445 60", out)
            self.assertIn("curl world 0", out)
        finally:
            shutil.rmtree(tmp)

    def test_python_default_context_trusts_only_the_world(self):
        code = ("import json,os,ssl,urllib.request\n"
                "s=json.load(open(os.environ['TINDLE_BUILD_SETTINGS']))\n"
                "ctx=ssl.create_default_context()\n"
                "print(urllib.request.urlopen('https://%s/tindle-hub/' % s['siteHost'], context=ctx).status)\n")
        r = subprocess.run([WORLD, "--settings", SETTINGS, "/usr/bin/python3", "-c", code], capture_output=True)
        self.assertEqual(r.stdout.decode().strip(), "200", r.stderr)


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--settings", default=os.environ.get("TINDLE_BUILD_SETTINGS"))
    args, rest = ap.parse_known_args()
    if not args.settings:
        sys.exit("isolation.py: pass --settings BUILD/build-settings.json")
    SETTINGS = os.path.abspath(args.settings)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
