#!/usr/bin/env python3
"""True (0) when the calls recorded by the report-generator stub (CALLS: arguments one per
line, each call closed by "--") hold the wanted call (WANT, the same form). Repeated "/"
in paths count as one."""
import re
import sys


def calls(path):
    with open(path) as f:
        lines = [re.sub(r"/+", "/", line.rstrip("\n")) for line in f]
    out, current = [], []
    for line in lines:
        if line == "--":
            out.append(current)
            current = []
        else:
            current.append(line)
    return out


sys.exit(0 if calls(sys.argv[2])[0] in calls(sys.argv[1]) else 1)
