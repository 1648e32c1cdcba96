#!/usr/bin/env bash
# scapy-built DISCOVERs with each client architecture, and a Mac's BSDP LIST and SELECT,
# against the real server in a network namespace.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "b$$"
work=$(mktemp -d /tmp/hbpeer.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT

hb_server_folder "$work/HBserver"
hb_server_start "$work/HBserver"
ip -n "$HB_NS_CLIENT" addr add 10.100.1.50/16 dev "$HB_IF_CLIENT"
hb_client /usr/bin/python3 tests/netboot/peer_boot_choice.py "$HB_IF_CLIENT" 10.100.1.50 > "$work/scapy.out" 2>&1 ||
  hb_fail "boot choice" "$work/scapy.out" "$work/HBserver/HBserver.log"
cat "$work/scapy.out"
hb_server_stop
