#!/usr/bin/env python3
"""A client's side of a market-price request, spoken on the client link:

  pricing_link_client.py PORT KEY     HB_GET_MARKET_PRICING (211) for the query file KEY

Framing is tests/support/link_client.py's. Prints the reply."""
import os
import sys

# The shared client module is imported from the source tree: no byte code is written there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from link_client import CONTINUE_END, Link  # noqa: E402


def main():
    port, key = int(sys.argv[1]), sys.argv[2]
    link = Link(port)
    link.send_text("211")
    link.send_text(key)
    reply = link.receive_text()
    link.send_text(str(CONTINUE_END))
    sys.stdout.write(reply + "\n")


if __name__ == "__main__":
    main()
