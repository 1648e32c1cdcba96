#!/usr/bin/env python3
"""The maker's test web server as the Chromebook tests see it, on one address.

Serves ROOT/<account>/<serial>.json (the manual-test results an operator entered) and
takes /<account>/delete_file.php?FILE=<name>&PW=<word>: with the right word the file is
deleted, as the real server does once the results were collected. Every request line is
appended to ROOT/requests.log. Anything else gets 404. Prints "READY <port>" once it
listens.
"""
import argparse
import http.server
import os
import threading
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--word", required=True)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def answer(self, status, body=b""):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            with lock, open(os.path.join(root, "requests.log"), "a") as log:
                log.write(self.requestline + "\n")
            url = urllib.parse.urlsplit(self.path)
            parts = [urllib.parse.unquote(p) for p in url.path.split("/")[1:]]
            if len(parts) != 2 or parts[0] in ("", ".", "..") or "/" in parts[1]:
                self.answer(404)
                return
            folder = os.path.join(root, parts[0])
            if parts[1] == "delete_file.php":
                query = urllib.parse.parse_qs(url.query)
                name = query.get("FILE", [""])[0]
                if query.get("PW", [""])[0] != args.word or name in ("", ".", "..") or "/" in name:
                    self.answer(403)
                    return
                with lock:
                    try:
                        os.remove(os.path.join(folder, name))
                    except FileNotFoundError:
                        pass
                self.answer(200, b"OK")
                return
            try:
                with open(os.path.join(folder, parts[1]), "rb") as f:
                    body = f.read()
            except OSError:
                self.answer(404)
                return
            self.answer(200, body)

    server = http.server.ThreadingHTTPServer((args.address, 0), Handler)
    server.daemon_threads = True
    print("READY %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
