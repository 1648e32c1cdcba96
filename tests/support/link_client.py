"""A client's end of the client link, as the tests' Python clients speak it.

Every message is framed as the server frames it: a 6-byte header with the payload length
in lower-case hexadecimal, padded with spaces, then the payload; texts carry their NUL."""
import socket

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
