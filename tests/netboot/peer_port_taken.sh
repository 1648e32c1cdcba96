#!/usr/bin/env bash
# Another DHCP server (dnsmasq) already holds port 67 on the bench interface: the server
# must say which program blocks it, and still stop cleanly.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "t$$"
work=$(mktemp -d /tmp/hbpeer.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT

ip netns exec "$HB_NS_SERVER" dnsmasq --no-daemon --port=0 --interface="$HB_IF_SERVER" --bind-interfaces \
  --dhcp-range=10.100.1.100,10.100.1.110,255.255.0.0,300 --no-resolv --dhcp-leasefile="$work/dnsmasq.leases" \
  > "$work/dnsmasq.out" 2>&1 &
for i in $(seq 1 50); do
  ip netns exec "$HB_NS_SERVER" ss -H -u -a -n | grep -q ':67 ' && break
  sleep 0.1
done

hb_server_folder "$work/HBserver"
HB_SLEEP_SCALE=0.1 ip netns exec "$HB_NS_SERVER" "$HBSERVER" --headless --folder "$work/HBserver" \
  > "$work/hbserver.out" 2>&1 &
HB_SERVER_PID=$!
log=$work/HBserver/HBserver.log
for i in $(seq 1 100); do
  grep -q "seems to be currently blocking" "$log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Warning: 10.100.1.2 UDP Port 67 can't bind (WSAerror 98)" "$log" || hb_fail "no bind warning" "$log"
grep -q "dnsmasq seems to be currently blocking 10.100.1.2" "$log" || hb_fail "blocker not named" "$log"
grep -q "MSGBOX: Existing DHCP binding | dnsmasq seems to be currently blocking 10.100.1.2" "$log" ||
  hb_fail "operator not told" "$log"
# Either exit path may end the process first (they race by design); both exit with 1.
kill -TERM "$HB_SERVER_PID"
status=0
wait "$HB_SERVER_PID" || status=$?
HB_SERVER_PID=
[ "$status" = 1 ] || hb_fail "no clean stop (exit status $status)" "$log"
grep -q "User - Shutdown of Benchlink Server" "$log" || hb_fail "no shutdown logged" "$log"
echo "port taken: pass"
