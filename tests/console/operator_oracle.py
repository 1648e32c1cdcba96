#!/usr/bin/env python3
"""An independent reading of the operator account file, with Python's hashlib.

  operator_oracle.py check <login.pass> <name> <password>
      unscrambles the file, checks its layout, and checks that <name>'s stored hash is the
      scrypt form and that hashlib.scrypt of <password> with its salt gives its key.
  operator_oracle.py add-legacy <login.pass> <name> <password> <privileges hex>
      adds an operator whose hash is the older SHA-1 form, computed here, and writes the
      file back scrambled.
  operator_oracle.py show <login.pass>
      prints "name group privileges hash-kind" per record.
Exit code 0 when everything holds; the reason on stderr otherwise.
"""
import base64
import hashlib
import re
import sys

HEADER = 10
RECORD = 128
SALT_RUNS = (0x5A, 0xC3, 0x69, 0x96)


def rotate(byte, count, left):
    count %= 8
    if count == 0:
        return byte
    if left:
        return ((byte << count) | (byte >> (8 - count))) & 0xFF
    return ((byte >> count) | (byte << (8 - count))) & 0xFF


def unscramble(data):
    return bytes(rotate(b, (i + 1) % 8, False) for i, b in enumerate(data))


def scramble(data):
    return bytes(rotate(b, (i + 1) % 8, True) for i, b in enumerate(data))


def text(field):
    end = field.find(b"\0")
    if end < 0:
        raise SystemExit("a text field without its NUL: %r" % field)
    return field[:end].decode("latin-1")


def read(path):
    plain = unscramble(open(path, "rb").read())
    if len(plain) < HEADER:
        raise SystemExit("the file is shorter than its header")
    count_text = plain[0:5].rstrip(b"\0")
    if not re.fullmatch(rb"[0-9]+", count_text):
        raise SystemExit("the count is not decimal text: %r" % plain[0:5])
    count = int(count_text)
    if len(plain) != HEADER + RECORD * count:
        raise SystemExit("%d bytes for %d records" % (len(plain), count))
    if plain[8:10] != b"\0\0":
        raise SystemExit("the reserved bytes are not 0")
    records = []
    for i in range(count):
        r = plain[HEADER + RECORD * i: HEADER + RECORD * (i + 1)]
        records.append({
            "name": text(r[0:32]),
            "group": text(r[32:62]),
            "privileges": r[62] << 8 | r[63],
            "hash": text(r[64:128]),
        })
    return plain[:HEADER], records


def legacy_hash(name, password):
    area = bytearray()
    for salt in SALT_RUNS:
        area += bytes([salt]) * 64
    n = name.encode("latin-1")
    p = password.encode("latin-1")
    area[12:12 + len(n)] = n
    area[80:80 + len(p)] = p
    area[173:173 + len(p)] = p[::-1]
    digest = hashlib.sha1(bytes(area[:256])).hexdigest()
    return " ".join(digest[i:i + 8] for i in range(0, 40, 8))


def scrypt_matches(stored, password):
    m = re.fullmatch(r"\$scrypt\$15\$([A-Za-z0-9+/=]{16})\$([A-Za-z0-9+/=]{32})", stored)
    if not m:
        raise SystemExit("not the scrypt form: %d characters" % len(stored))
    salt = base64.b64decode(m.group(1), validate=True)
    key = base64.b64decode(m.group(2), validate=True)
    if len(salt) != 12 or len(key) != 24:
        raise SystemExit("salt %d and key %d bytes" % (len(salt), len(key)))
    got = hashlib.scrypt(password.encode("latin-1"), salt=salt, n=32768, r=8, p=1,
                         maxmem=64 * 1024 * 1024, dklen=24)
    return got == key


def find(records, name):
    for r in records:
        if r["name"] == name:
            return r
    raise SystemExit("no record of %s" % name)


def main(argv):
    if len(argv) >= 5 and argv[1] == "check":
        _, records = read(argv[2])
        if records[0]["name"] != "Administrator":
            raise SystemExit("Administrator is not the first record")
        if not scrypt_matches(find(records, argv[3])["hash"], argv[4]):
            raise SystemExit("hashlib.scrypt gives another key for %s" % argv[3])
        return 0
    if len(argv) >= 6 and argv[1] == "add-legacy":
        header, records = read(argv[2])
        plain = bytearray(unscramble(open(argv[2], "rb").read()))
        record = bytearray(RECORD)
        name = argv[3].encode("latin-1")
        record[0:len(name)] = name
        bits = int(argv[5], 16)
        record[62] = bits >> 8
        record[63] = bits & 0xFF
        digest = legacy_hash(argv[3], argv[4]).encode("ascii")
        record[64:64 + len(digest)] = digest
        count = str(len(records) + 1).encode("ascii")
        plain[0:5] = count + b"\0" * (5 - len(count))
        plain += record
        open(argv[2], "wb").write(scramble(bytes(plain)))
        return 0
    if len(argv) >= 3 and argv[1] == "show":
        _, records = read(argv[2])
        for r in records:
            kind = "scrypt" if r["hash"].startswith("$scrypt$") else "sha1" if len(r["hash"]) == 44 else "other"
            print("%s|%s|%x|%s" % (r["name"], r["group"], r["privileges"], kind))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
