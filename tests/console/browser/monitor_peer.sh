#!/usr/bin/env bash
# The monitor page against the real server in a network namespace, where a real DHCP client
# (busybox udhcpc, from a second namespace) takes a lease. The browser runs in the server's
# namespace too, so that it reaches the console on that namespace's loopback.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../.."
HBSERVER=${HB_SERVER_BINARY:-build/src/hbserver}
source tests/netboot/netns.sh
hb_netns_up "m$$"
work=$(mktemp -d /tmp/hbmonitor.XXXXXX)
trap 'hb_netns_down; rm -rf "$work"' EXIT

hb_server_folder "$work/HBserver"
mkdir "$work/MERVO_override"
: > "$work/MERVO_override/OVERRIDE_TARGET"
HB_MONITOR_FOLDER="$work/HBserver" HB_CLIENT_NS="$HB_NS_CLIENT" HB_CLIENT_IF="$HB_IF_CLIENT" HB_SERVER_BINARY="$HBSERVER" \
  ip netns exec "$HB_NS_SERVER" node --test --test-concurrency=1 "$here/monitor.test.mjs"
