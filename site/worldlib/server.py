"""The stand-in site: shop, object storage and release host on one HTTPS server.

Requests are routed by their Host header. A second, plain-HTTP server on another loopback port
is the world's control endpoint (control.py). Both listen only inside the world's network
namespace. Run as python3 -m worldlib.server; site/world starts it.
"""

import argparse
import os
import socket
import ssl
import sys
import threading
import time
from http.server import ThreadingHTTPServer

from . import faults
from .control import Control
from .handler import Handler
from .settings import Settings
from .shop import Shop
from .storage import Storage
from .world import World


class Site(Shop, Storage, Handler):
    """The request handler of the HTTPS server: every host's routes over the shared plumbing."""


def server_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    ctx.set_alpn_protocols(["http/1.1"])
    # No resumed sessions: a client that resumed one would skip the certificate a certificate
    # fault presents (the resumption keys stay those of the first context), so every connection
    # shakes hands in full. TLS 1.3 only, where no tickets means no resumption at all.
    ctx.minimum_version = ssl.TLSVersion.TLSv1_3
    ctx.options |= ssl.OP_NO_TICKET
    ctx.num_tickets = 0
    return ctx


class TLSServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, handler, context, world, faulty):
        """faulty: for each certificate fault kind, the context that presents its certificate."""
        self.context, self.world, self.faulty = context, world, faulty
        self.connections, self.connections_lock = set(), threading.Lock()
        context.sni_callback = self.choose_certificate
        super().__init__(address, handler)

    def drop_connections(self, hosts=None):
        """Ends the open connections to these hosts ("a|b"; all when none), as a server that changed
        its certificate does: a client that kept one open must shake hands again."""
        names = hosts.split("|") if hosts else None
        with self.connections_lock:
            chosen = [c for c in self.connections if names is None or getattr(c, "named_host", "") in names]
        for connection in chosen:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def choose_certificate(self, tls, server_name, _context):
        tls.named_host = (server_name or "").lower()
        f = self.world.faults.take_certificate((server_name or "").lower())
        if f is not None and f["kind"] in self.faulty:
            tls.context = self.faulty[f["kind"]]
            tls.certificate_fault, tls.certificate_host = f["kind"], (server_name or "").lower()
        return None

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a silent client never blocks accept().
        tls = None
        try:
            request.settimeout(30)
            tls = self.context.wrap_socket(request, server_side=True, do_handshake_on_connect=False)
            tls.do_handshake()
            tls.settimeout(None)
        except (ssl.SSLError, OSError) as err:
            self.record_handshake(tls, err)
            return
        self.record_handshake(tls, None)
        with self.connections_lock:
            self.connections.add(tls)
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            with self.connections_lock:
                self.connections.discard(tls)
            try:
                tls.close()
            except OSError:
                pass


    def record_handshake(self, tls, error):
        """A handshake under a certificate fault is logged (route "handshake"), whether the client went on or not."""
        kind = getattr(tls, "certificate_fault", None)
        if kind is None:
            return
        entry = self.world.record({"time": time.time(), "method": "TLS", "host": tls.certificate_host, "path": "", "route": "handshake",
                                   "headers": {}, "form": {}, "status": None, "sent": 0, "fault": kind,
                                   "accepted": error is None, "error": str(error) if error else None})
        self.world.flush(entry)


class ControlServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main(argv=None):
    ap = argparse.ArgumentParser(description="The demo world's HTTPS site.")
    ap.add_argument("--settings", required=True)
    ap.add_argument("--state", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--address", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=443)
    ap.add_argument("--control-port", type=int, default=8790)
    ap.add_argument("--faulty-certificates", default=None,
                    help="folder of KIND.pem and KIND.key for the certificate fault kinds")
    ap.add_argument("--fault", action="append", default=[], help="KIND[,key=value...] active for the whole run")
    args = ap.parse_args(argv)

    world = World(Settings(args.settings), args.state)
    for text in args.fault:
        try:
            world.faults.add(faults.parse(text))
        except faults.FaultError as err:
            sys.stderr.write("--fault %s: %s\n" % (text, err))
            return 2
    ctx = server_context(args.cert, args.key)
    faulty = {}
    for kind in faults.CERTIFICATE_KINDS:
        base = os.path.join(args.faulty_certificates or "", kind)
        if args.faulty_certificates and os.path.exists(base + ".pem"):
            faulty[kind] = server_context(base + ".pem", base + ".key")
    Site.world = Control.world = world
    site = TLSServer((args.address, args.port), Site, ctx, world, faulty)
    world.drop_connections = site.drop_connections
    control = ControlServer((args.address, args.control_port), Control)
    threading.Thread(target=control.serve_forever, daemon=True).start()
    with open(os.path.join(args.state, "server.ready"), "w") as f:
        f.write("%d\n" % os.getpid())
    import signal
    signal.signal(signal.SIGTERM, lambda *a: (world.stopping.set(), threading.Thread(target=site.shutdown).start()))
    try:
        site.serve_forever()
    except KeyboardInterrupt:
        pass
    world.stopping.set()
    return 0


if __name__ == "__main__":
    sys.exit(main())
