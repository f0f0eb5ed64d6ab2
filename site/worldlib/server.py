"""The stand-in site: shop, object storage and release host on one HTTPS server.

Requests are routed by their Host header. A second, plain-HTTP server on another loopback port
is the world's control endpoint (control.py). Both listen only inside the world's network
namespace. Run as python3 -m worldlib.server; site/world starts it.
"""

import argparse
import os
import ssl
import sys
import threading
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


class TLSServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, handler, context):
        self.context = context
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The handshake runs in the connection's own thread, so a silent client never blocks accept().
        try:
            request.settimeout(30)
            tls = self.context.wrap_socket(request, server_side=True)
            tls.settimeout(None)
        except (ssl.SSLError, OSError):
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass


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
    ap.add_argument("--fault", action="append", default=[], help="KIND[,key=value...] active for the whole run")
    args = ap.parse_args(argv)

    world = World(Settings(args.settings), args.state)
    for text in args.fault:
        try:
            world.faults.add(faults.parse(text))
        except faults.FaultError as err:
            sys.stderr.write("--fault %s: %s\n" % (text, err))
            return 2
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    ctx.set_alpn_protocols(["http/1.1"])
    Site.world = Control.world = world
    site = TLSServer((args.address, args.port), Site, ctx)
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
