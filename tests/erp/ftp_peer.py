#!/usr/bin/python3
"""A pyftpdlib FTP server for the FTP client tests, on loopback with a scratch root.

Prints "READY <port>" once it listens. Faults on request: EPSV refused, a PASV reply that
names another address, every STOR refused, the first data connection cut part-way.
"""
import argparse
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--passive", default="", help="first-last passive ports")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--masquerade", default="")
    parser.add_argument("--refuse-epsv", action="store_true")
    parser.add_argument("--refuse-stor", action="store_true")
    parser.add_argument("--cut-after", type=int, default=0, help="bytes after which the first transfer is cut")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="answer USER with 534 until TLS is on")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    if args.user:
        authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    else:
        authorizer.add_anonymous(args.root, perm="elradfmwMT")

    cut = {"left": args.cut_after}

    class CuttingDTP(TLS_DTPHandler if args.tls else DTPHandler):
        """Closes the first data connection once `cut` bytes went through, with a 426."""

        def _cut(self, size):
            if cut["left"] <= 0:
                return False
            cut["left"] -= size
            if cut["left"] > 0:
                return False
            cut["left"] = 0
            self.transfer_finished = False
            self._resp = ("426 Connection cut; transfer aborted.", logger.warning)
            self.close()
            return True

        def readable(self):
            # libcurl starts the data connection's TLS handshake before the transfer command.
            if args.tls and not self._initialized and not self.receive:
                return True
            return super().readable()

        def send(self, data):
            if self._cut(len(data)):
                return len(data)
            return super().send(data)

        def handle_read(self):
            before = self.tot_bytes_received
            super().handle_read()
            if not self._closed:
                self._cut(self.tot_bytes_received - before)

    if not args.tls:
        # The plain handler reads through an alias of its own handle_read, made at class level.
        CuttingDTP.handle_read_event = CuttingDTP.handle_read

    base = TLS_FTPHandler if args.tls else FTPHandler

    class Handler(base):
        def ftp_EPSV(self, line):
            if args.refuse_epsv:
                self.respond("500 EPSV not understood.")
                return
            super().ftp_EPSV(line)

        def ftp_STOR(self, file, mode="w"):
            if args.refuse_stor:
                self.respond("553 Could not create file.")
                return
            return super().ftp_STOR(file, mode)

        def ftp_USER(self, line):
            if args.tls and not self._ssl_established:
                self.respond("534 Policy requires SSL.")
                return
            return super().ftp_USER(line)

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = 0.1
    Handler.use_sendfile = False
    Handler.dtp_handler = CuttingDTP
    Handler.permit_foreign_addresses = False
    if args.masquerade:
        Handler.masquerade_address = args.masquerade
    if args.passive:
        first, last = (int(p) for p in args.passive.split("-"))
        Handler.passive_ports = range(first, last + 1)
    if args.tls:
        Handler.certfile, Handler.keyfile = args.tls
        Handler.tls_data_required = True

    server = FTPServer(("127.0.0.1", args.port), Handler)
    print("READY %d" % args.port, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
