#!/usr/bin/env python3
"""A network-booted client's side of the driver lookups, spoken on the client link:

  driver_link_client.py PORT devices KEY DATA-FILE   HB_PARSE_SYSTEM_DEVICES (201)
  driver_link_client.py PORT driverlist KEY          HB_GET_DRIVER_LIST (202)

Every message is framed as the server frames it: a 6-byte header with the payload length
in lower-case hexadecimal, padded with spaces, then the payload; texts carry their NUL.
Prints each reply followed by a line "--REPLY--"."""
import socket
import sys

CONTINUE_END = 500


class Link:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=20)

    def send(self, payload):
        self.sock.sendall(("%-6x" % len(payload)).encode() + payload)

    def send_text(self, text):
        self.send(text.encode("latin-1") + b"\0")

    def exactly(self, count):
        data = b""
        while len(data) < count:
            piece = self.sock.recv(count - len(data))
            if not piece:
                raise ConnectionError("the server closed the connection")
            data += piece
        return data

    def receive_text(self):
        header = self.exactly(6)
        length = int(header.replace(b"\0", b" ").split(b" ")[0], 16)
        payload = self.exactly(length)
        return payload.split(b"\0")[0].decode("latin-1")


def main():
    port, command, key = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    link = Link(port)
    replies = []
    if command == "devices":
        with open(sys.argv[4], "rb") as f:
            data = f.read() + b"\0"
        link.send_text("201")
        link.send_text(key)
        link.send_text(str(len(data)))
        link.send(data)
        replies = [link.receive_text() for _ in range(3)]
    elif command == "driverlist":
        link.send_text("202")
        link.send_text(key)
        replies.append(link.receive_text())
        # A list that is ready comes as 18, its length, the list and 1.
        if replies[0] == "18":
            replies += [link.receive_text() for _ in range(3)]
    else:
        sys.exit("unknown command " + command)
    link.send_text(str(CONTINUE_END))
    for reply in replies:
        sys.stdout.write(reply + "\n--REPLY--\n")


if __name__ == "__main__":
    main()
