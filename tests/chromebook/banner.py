#!/usr/bin/env python3
"""Names the last result banner each device terminal shows, one line per file: "PASS",
"FAIL: <reason>", or nothing. A banner is green (PASS) or red (FAIL) block letters on lines indented by 28
blanks, the FAIL one ending with its "REASON : " line, closed by the colour reset."""
import re
import sys

BANNER = re.compile(rb"\x1b\[(32|31)m(.*?)\x1b\[m", re.S)
ART_LINE = re.compile(rb"^ {28}\S", re.M)
REASON = re.compile(rb"^ {28}REASON : *(.*?) *$", re.M)


def verdict_of(path):
    try:
        with open(path, "rb") as f:
            text = f.read()
    except FileNotFoundError:
        return ""
    verdict = ""
    for match in BANNER.finditer(text):
        body = match.group(2)
        if len(ART_LINE.findall(body)) < 9:
            continue
        if match.group(1) == b"32":
            verdict = "PASS"
        else:
            reason = REASON.search(body)
            verdict = "FAIL: " + (reason.group(1).decode(errors="replace") if reason else "")
    return verdict


def main():
    for path in sys.argv[1:]:
        print(verdict_of(path))


if __name__ == "__main__":
    main()
