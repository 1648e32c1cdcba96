#!/usr/bin/env python3
"""An independent reading of the operator account file, with Python's hashlib.

  login_pass_oracle.py FILE NAME PASSWORD
      prints "count=<n> names=<a,b,...>" and then "match" or "nomatch": whether PASSWORD
      gives NAME's stored hash (either form).
  login_pass_oracle.py check FILE NAME PASSWORD
      checks the file's layout, that Administrator is first, and that NAME's stored hash is
      the scrypt form and hashlib.scrypt of PASSWORD with its salt gives its key.
  login_pass_oracle.py add-legacy FILE NAME PASSWORD PRIVILEGES_HEX
      adds an operator whose hash is the older SHA-1 form, computed here, and writes the
      file back scrambled.
  login_pass_oracle.py show FILE
      prints "name|group|privileges|hash-kind" per record.
Exit code 0 when everything holds; the reason on stderr otherwise.
"""
import base64
import hashlib
import os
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


def text(field, strict):
    end = field.find(b"\0")
    if end < 0:
        if strict:
            raise SystemExit("a text field without its NUL: %r" % field)
        end = len(field)
    return field[:end].decode("latin-1")


def read(path, strict=True):
    """The header and the records; `strict` also checks the layout."""
    plain = unscramble(open(path, "rb").read())
    if len(plain) < HEADER:
        raise SystemExit("the file is shorter than its header")
    count_text = plain[0:5].split(b"\0", 1)[0]
    if not re.fullmatch(rb"[0-9]+", count_text):
        raise SystemExit("the count is not decimal text: %r" % plain[0:5])
    count = int(count_text)
    if strict and len(plain) != HEADER + RECORD * count:
        raise SystemExit("%d bytes for %d records" % (len(plain), count))
    if strict and plain[8:10] != b"\0\0":
        raise SystemExit("the reserved bytes are not 0")
    records = []
    for i in range(count):
        r = plain[HEADER + RECORD * i: HEADER + RECORD * (i + 1)]
        records.append({
            "name": text(r[0:32], strict),
            "group": text(r[32:62], strict),
            "privileges": r[62] << 8 | r[63],
            "hash": text(r[64:128], strict),
        })
    return plain[:HEADER], records


def legacy_hash(name, password):
    area = bytearray()
    for salt in SALT_RUNS:
        area += bytes([salt]) * 64
    n = name[:244]
    area[12:12 + len(n)] = n
    area[80:80 + len(password[:176])] = password[:176]
    area[173:173 + len(password[::-1][:83])] = password[::-1][:83]
    digest = hashlib.sha1(bytes(area[:256])).hexdigest()
    return " ".join(digest[i:i + 8] for i in range(0, 40, 8))


def scrypt_key(stored):
    """The salt and key of the scrypt form; none for another form."""
    m = re.fullmatch(r"\$scrypt\$15\$([A-Za-z0-9+/=]{16})\$([A-Za-z0-9+/=]{32})", stored)
    if not m:
        return None
    salt = base64.b64decode(m.group(1), validate=True)
    key = base64.b64decode(m.group(2), validate=True)
    if len(salt) != 12 or len(key) != 24:
        raise SystemExit("salt %d and key %d bytes" % (len(salt), len(key)))
    return salt, key


def scrypt_matches(salt_key, password):
    salt, key = salt_key
    got = hashlib.scrypt(password, salt=salt, n=32768, r=8, p=1, maxmem=64 * 1024 * 1024, dklen=24)
    return got == key


def matches(stored, name, password):
    salt_key = scrypt_key(stored)
    if salt_key:
        return scrypt_matches(salt_key, password)
    return legacy_hash(name, password) == stored


def find(records, name):
    for r in records:
        if r["name"] == name:
            return r
    raise SystemExit("no record of %s" % name)


def main(argv):
    args = [os.fsencode(a) for a in argv]  # the bytes as given
    if len(argv) == 4 and argv[1] not in ("check", "show", "add-legacy"):
        _, records = read(argv[1], strict=False)
        print("count=%d names=%s" % (len(records), ",".join(r["name"] for r in records)))
        found = [r for r in records if r["name"] == argv[2]]
        print("match" if found and matches(found[0]["hash"], args[2], args[3]) else "nomatch")
        return 0
    if len(argv) >= 5 and argv[1] == "check":
        _, records = read(argv[2])
        if records[0]["name"] != "Administrator":
            raise SystemExit("Administrator is not the first record")
        salt_key = scrypt_key(find(records, argv[3])["hash"])
        if not salt_key:
            raise SystemExit("not the scrypt form")
        if not scrypt_matches(salt_key, args[4]):
            raise SystemExit("hashlib.scrypt gives another key for %s" % argv[3])
        return 0
    if len(argv) >= 6 and argv[1] == "add-legacy":
        _, records = read(argv[2])
        plain = bytearray(unscramble(open(argv[2], "rb").read()))
        record = bytearray(RECORD)
        record[0:len(args[3])] = args[3]
        bits = int(argv[5], 16)
        record[62] = bits >> 8
        record[63] = bits & 0xFF
        digest = legacy_hash(args[3], args[4]).encode("ascii")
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
