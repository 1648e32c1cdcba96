#!/usr/bin/env python3
"""A stand-in for the outside HTTPS services (Ingram, SIMS, Google Sheets), on loopback only.

Answers each request by its method and path (query included) from the scenario file, one
answer a line: "METHOD PATH STATUS BODY"; "{host}" in BODY becomes the request's Host
header. Anything else gets 404. Every request is appended to --record as
"=== METHOD HOST PATH", its header lines, an empty line, the body and a line end.
Prints "READY <port>" once it listens.
"""
import argparse
import http.server
import ssl
import threading


def load_scenario(path):
    answers = {}
    with open(path) as scenario:
        for line in scenario:
            line = line.rstrip("\r\n")
            if not line:
                continue
            method, target, status, body = (line.split(" ", 3) + [""])[:4]
            answers[(method, target)] = (int(status), body)
    return answers


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args = parser.parse_args()
    answers = load_scenario(args.scenario)
    record_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length) if length else b""
            host = self.headers.get("Host", "")
            with record_lock, open(args.record, "ab") as record:
                head = "=== %s %s %s\n%s\n" % (self.command, host, self.path, str(self.headers).rstrip("\n"))
                record.write(head.encode() + b"\n" + body + b"\n")
            status, text = answers.get((self.command, self.path), (404, "not found"))
            data = text.replace("{host}", host).encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = answer

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
