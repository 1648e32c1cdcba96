#!/usr/bin/env python3
"""Turns a capture of the Chromebook endpoint's port (tcpdump -w, loopback) into the
answers the server gave, per device address and in order: a JSON object mapping each
address to a list of {"method", "body", "answer"} (answer null when the server closed the
connection without one). With --passed N it only tells (exit 0) whether the capture holds a
PASS banner for N devices yet. Usage: answers.py CAPTURE SERVER_PORT [--passed N]"""
import json
import struct
import sys


def packets(path):
    with open(path, "rb") as f:
        data = f.read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic in (0xA1B2C3D4, 0xA1B23C4D) else ">"
    linktype = struct.unpack(order + "I", data[20:24])[0]
    skip = {1: 14, 113: 16, 276: 20}[linktype]  # Ethernet (lo), Linux cooked v1/v2
    at = 24
    while at + 16 <= len(data):
        seconds, fraction, captured, _ = struct.unpack(order + "IIII", data[at:at + 16])
        frame = data[at + 16:at + 16 + captured]
        if len(frame) < captured:  # the capture is still being written
            break
        at += 16 + captured
        ip = frame[skip:]
        if len(ip) < 20 or ip[0] >> 4 != 4 or ip[9] != 6:
            continue
        header = (ip[0] & 15) * 4
        total = struct.unpack("!H", ip[2:4])[0]
        tcp = ip[header:total]
        sport, dport, seq = struct.unpack("!HHI", tcp[:8])
        flags = tcp[13]
        payload = tcp[(tcp[12] >> 4) * 4:]
        yield (seconds + fraction / 1e6, ".".join(map(str, ip[12:16])), sport,
               ".".join(map(str, ip[16:20])), dport, seq, flags, payload)


def streams(path, port):
    """Yields (start time, client address, request bytes, response bytes) per connection."""
    open_ones = {}
    done = []
    for when, src, sport, dst, dport, seq, flags, payload in packets(path):
        to_server = dport == port
        key = (src, sport) if to_server else (dst, dport)
        if to_server and flags & 0x02:  # SYN: a new connection from that port
            if key in open_ones:
                done.append(open_ones.pop(key))
            open_ones[key] = {"start": when, "client": src, "up": {}, "down": {}}
            continue
        connection = open_ones.get(key)
        if connection is None or not payload:
            continue
        connection["up" if to_server else "down"].setdefault(seq, payload)
    done.extend(open_ones.values())
    for c in sorted(done, key=lambda c: c["start"]):
        yield c["client"], join(c["up"]), join(c["down"])


def join(segments):
    out = b""
    for seq in sorted(segments):  # a few thousand bytes per connection: no wrap-around
        out += segments[seq]
    return out


def body_of(message):
    head, _, body = message.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            return head, body[:int(value)]
    return head, body


def main():
    result = {}
    for client, request, response in streams(sys.argv[1], int(sys.argv[2])):
        if not request:
            continue
        head, body = body_of(request)
        answer = None
        if response:
            answer = body_of(response)[1].decode("latin-1")
        result.setdefault(client, []).append({
            "method": head.split(b" ", 1)[0].decode(), "body": body.decode("latin-1"), "answer": answer})
    if len(sys.argv) > 4 and sys.argv[3] == "--passed":
        passed = sum(any("\\e[32m" in (r["answer"] or "") for r in script) for script in result.values())
        sys.exit(0 if passed >= int(sys.argv[4]) else 1)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
