#!/usr/bin/env python3
"""A small web server for the Internet access tests, on loopback only.

Serves the files below --root over HTTP, or over HTTPS with --tls CERT KEY. Byte ranges
are honoured, and announced with Accept-Ranges, except below /norange/. The first plain GET
of a path holding /drop/ announces the whole length, sends --drop-after bytes and breaks the
connection. Below /cut/ the first GET does the same and every later one gets an empty body;
below /gone/ the first GET does the same and every later one is answered 503. A file may
carry a sidecar NAME.answer that changes how NAME is served: "status NNN" answers NNN,
"short N" announces the whole length and sends only N bytes before breaking the connection.
Below /short/N/ every GET, ranged or not, announces the whole length from byte 0 and sends
only N bytes before breaking the connection, so the file never arrives whole. Whole answers
carry Last-Modified from the served file's modification time, except below /nodate/, which
sends none. /software/SHA256SUMS, like any file, is served from the root. Paths below
/status/NNN/ answer with status NNN. Any method on /echo/ answers with the method, the
Content-Type and X-Test headers and the body it got; /big/N answers N bytes. Every request
line with its Via and Range headers is appended to ROOT/requests.log. Prints
"READY <port>" once it listens.
"""
import argparse
import email.utils
import http.server
import os
import re
import socket
import ssl
import sys
import threading


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--drop-after", type=int, default=100)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    dropped = set()
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def record(self):
            with log_lock, open(os.path.join(root, "requests.log"), "a") as log:
                log.write("%s via=%s range=%s\n" % (self.requestline, self.headers.get("Via", ""),
                                                    self.headers.get("Range", "")))

        def echo(self):
            self.record()
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length) if length else b""
            text = ("METHOD=%s\nCT=%s\nX=%s\nBODY=" % (self.command, self.headers.get("Content-Type", "-"),
                                                     self.headers.get("X-Test", "-"))).encode() + body
            self.send_response(200)
            self.send_header("Content-Length", str(len(text)))
            self.end_headers()
            self.wfile.write(text)

        do_POST = do_PUT = do_PATCH = do_DELETE = echo

        def send_short(self, data, n):
            """Announces the whole length of `data`, sends its first `n` bytes and breaks the connection."""
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:n])
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path.startswith("/echo/"):
                self.echo()
                return
            big = re.match(r"^/big/(\d+)$", path)
            if big:
                data = bytes((i % 251 for i in range(int(big.group(1)))))
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                return
            self.record()
            status = re.match(r"^/status/(\d+)/", path)
            if status:
                body = b"status page"
                self.send_response(int(status.group(1)))
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            local = os.path.normpath(os.path.join(root, path.lstrip("/")))
            if not local.startswith(root) or not os.path.isfile(local):
                self.send_error(404)
                return
            with open(local, "rb") as f:
                data = f.read()
            answer = []
            if os.path.isfile(local + ".answer"):
                with open(local + ".answer") as f:
                    answer = f.read().split()
            if answer and answer[0] == "status":
                self.send_error(int(answer[1]))
                return
            if path.startswith("/gone/") and path in dropped:
                self.send_error(503)
                return
            if answer and answer[0] == "short":
                self.send_short(data, int(answer[1]))
                return
            if path.startswith("/cut/") and path in dropped:
                self.send_response(200)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            short = re.match(r"^/short/(\d+)/", path)
            if short:
                self.send_short(data, int(short.group(1)))
                return
            ranges = not path.startswith("/norange/")
            ranged = self.headers.get("Range")
            if ranged and ranges:
                start = int(re.match(r"bytes=(\d+)-", ranged).group(1))
                self.send_response(206)
                self.send_header("Accept-Ranges", "bytes")
                self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(data) - 1, len(data)))
                self.send_header("Content-Length", str(len(data) - start))
                self.end_headers()
                self.wfile.write(data[start:])
                return
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            if not path.startswith("/nodate/"):
                self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(local), usegmt=True))
            if ranges:
                self.send_header("Accept-Ranges", "bytes")
            self.end_headers()
            if ("/drop/" in path or path.startswith(("/cut/", "/gone/"))) and path not in dropped:
                dropped.add(path)
                self.wfile.write(data[:args.drop_after])
                self.wfile.flush()
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
                return
            self.wfile.write(data)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
