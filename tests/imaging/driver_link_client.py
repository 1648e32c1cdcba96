#!/usr/bin/env python3
"""A network-booted client's side of the driver lookups, spoken on the client link:

  driver_link_client.py PORT devices KEY DATA-FILE   HB_PARSE_SYSTEM_DEVICES (201)
  driver_link_client.py PORT driverlist KEY          HB_GET_DRIVER_LIST (202)

Framing is tests/support/link_client.py's. Prints each reply followed by a line "--REPLY--"."""
import os
import sys

# The shared client module is imported from the source tree: no byte code is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from link_client import CONTINUE_END, Link  # noqa: E402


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
