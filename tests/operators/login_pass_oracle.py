#!/usr/bin/env python3
"""Reads an account file on its own and checks one operator's password with hashlib.

Usage: login_pass_oracle.py FILE NAME PASSWORD
Prints "count=<n> names=<a,b,...>" and then "match" or "nomatch"."""
import base64
import hashlib
import sys


def unscramble(data):
    out = bytearray()
    for i, b in enumerate(data):
        r = (i + 1) % 8
        out.append(((b >> r) | (b << (8 - r))) & 0xFF if r else b)
    return bytes(out)


def text(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


def matches(stored, name, password):
    if stored.startswith("$scrypt$15$"):
        salt, key = stored[len("$scrypt$15$"):].split("$")
        got = hashlib.scrypt(password.encode(), salt=base64.b64decode(salt), n=32768, r=8, p=1,
                             maxmem=64 * 1024 * 1024, dklen=24)
        return base64.b64encode(got).decode() == key
    area = bytearray(b"\x5a" * 64 + b"\xc3" * 64 + b"\x69" * 64 + b"\x96" * 64)
    n, p = name.encode()[:244], password.encode()
    area[12:12 + len(n)] = n
    area[80:80 + len(p[:176])] = p[:176]
    area[173:173 + len(p[::-1][:83])] = p[::-1][:83]
    d = hashlib.sha1(bytes(area)).hexdigest()
    return " ".join(d[i:i + 8] for i in range(0, 40, 8)) == stored


def main():
    path, name, password = sys.argv[1:4]
    plain = unscramble(open(path, "rb").read())
    count = int(text(plain[0:5]))
    records = [plain[10 + 128 * i:10 + 128 * (i + 1)] for i in range(count)]
    names = [text(r[0:32]) for r in records]
    print("count=%d names=%s" % (count, ",".join(names)))
    found = [r for r in records if text(r[0:32]) == name]
    print("match" if found and matches(text(found[0][64:128]), name, password) else "nomatch")


main()
