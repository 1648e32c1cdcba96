#!/usr/bin/env python3
"""A stand-in for the Update Catalog and the download server's connection test, on loopback.

GET /software/HTTP_TEST.txt answers the file of that name below --root. A GET of a path
ending in "Search.aspx" answers a results page for its query q, or the catalogue's
"We did not find any results" page when q holds SUBSYS or VEN_FFFF, and a page cut off
before its Content-Length (the connection closed) when q holds VEN_DEAD. Every request line is
appended to ROOT/requests.log. Prints "READY <port>" once it listens."""
import argparse
import http.server
import os
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, status, body):
            self.send_response(status)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            with open(os.path.join(root, "requests.log"), "a") as log:
                log.write(self.requestline + "\n")
            path, _, query = self.path.partition("?")
            if path == "/software/HTTP_TEST.txt":
                with open(os.path.join(root, "software", "HTTP_TEST.txt"), "rb") as f:
                    return self.answer(200, f.read())
            if path.endswith("Search.aspx"):
                q = urllib.parse.parse_qs(query).get("q", [""])[0]
                if "VEN_DEAD" in q:
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", "100000")
                    self.end_headers()
                    self.wfile.write(b"<html><body><table><tr><td>Driver for ")
                    self.wfile.flush()
                    self.close_connection = True
                    return
                if "SUBSYS" in q or "VEN_FFFF" in q:
                    return self.answer(200, b"<html><body>We did not find any results for " + q.encode() + b"</body></html>")
                return self.answer(200, b"<html><body><table><tr><td>Driver for " + q.encode() + b"</td></tr></table></body></html>")
            self.answer(404, b"")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
