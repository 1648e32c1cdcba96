#!/usr/bin/env python3
"""The peer of bench/chromebook: a ThreadingHTTPServer that gives every device address the
answers the real server gave it, in order (answers.py), with the endpoint's two pauses of one
second: before a first script and in the previous-run check. Counts the requests that differ
from the recorded ones and writes the count to MISMATCH_FILE when it is stopped (SIGTERM).
Usage: replay.py ADDRESS ANSWERS MISMATCH_FILE"""
import http.server
import json
import signal
import sys
import threading
import time


def main():
    address, answers_path, mismatch_path = sys.argv[1:4]
    with open(answers_path) as f:
        answers = json.load(f)
    next_index = {}
    mismatches = [0]
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def handle_one(self, body):
            client = self.client_address[0]
            with lock:
                index = next_index.get(client, 0)
                next_index[client] = index + 1
                script = answers.get(client, [])
                recorded = script[index] if index < len(script) else None
                if recorded is None or recorded["method"] != self.command or recorded["body"] != body:
                    mismatches[0] += 1
            if self.command == "GET" or "ZPX_STATUS: Checking for Previous Run" in body:
                time.sleep(1)
            if recorded is None or recorded["answer"] is None:
                self.close_connection = True
                return
            data = recorded["answer"].encode("latin-1")
            self.send_response(200, "OK")
            self.send_header("Content-Type", "Text")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            self.handle_one("")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            self.handle_one(self.rfile.read(length).decode("latin-1"))

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True
        request_queue_size = 128

    server = Server((address, 80), Handler)

    def stop(*unused):
        with open(mismatch_path, "w") as f:
            f.write("%d\n" % mismatches[0])
        threading.Thread(target=server.shutdown).start()

    signal.signal(signal.SIGTERM, stop)
    print("READY", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
