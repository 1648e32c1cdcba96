#!/usr/bin/env bash
# Real DHCP clients (busybox udhcpc, ISC dhclient) get an address and the boot file from
# the real server in a network namespace; a restart gives the same machine its address.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "d$$"
work=$(mktemp -d /tmp/hbpeer.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT

hb_server_folder "$work/HBserver"
hb_server_start "$work/HBserver"

# udhcpc: its script gets the lease in its environment.
cat > "$work/udhcpc.sh" <<'SH'
#!/bin/sh
[ "$1" = bound ] && env > "$HB_LEASE_FILE"
exit 0
SH
chmod +x "$work/udhcpc.sh"
udhcpc_lease() {
  HB_LEASE_FILE=$1 hb_client busybox udhcpc -i "$HB_IF_CLIENT" -n -q -f -t 8 -T 1 -O tftp -O bootfile \
    -s "$work/udhcpc.sh" > "$1.out" 2>&1 || hb_fail "udhcpc got no lease" "$1.out" "$work/HBserver/HBserver.log"
}

ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" address 52:54:00:00:00:01
udhcpc_lease "$work/first"
grep -qx "ip=10.100.1.10" "$work/first" || hb_fail "udhcpc: wrong address" "$work/first"
grep -qx 'boot_file=TFTP\\x64\\pxeboot.n12' "$work/first" || hb_fail "udhcpc: wrong boot file" "$work/first"
grep -qx "siaddr=10.100.1.2" "$work/first" || hb_fail "udhcpc: wrong server" "$work/first"
grep -qx "tftp=10.100.1.2" "$work/first" || hb_fail "udhcpc: no TFTP server option" "$work/first"
grep -qx "serverid=10.100.1.2" "$work/first" || hb_fail "udhcpc: no server identifier" "$work/first"
grep -qx "lease=300" "$work/first" || hb_fail "udhcpc: wrong lease" "$work/first"

# dhclient from another machine gets the next address and the same loader.
ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" address 52:54:00:00:00:02
hb_client timeout 30 dhclient -1 -sf /bin/true -lf "$work/dhclient.leases" -pf "$work/dhclient.pid" \
  "$HB_IF_CLIENT" > "$work/dhclient.out" 2>&1 || hb_fail "dhclient got no lease" "$work/dhclient.out"
[ -f "$work/dhclient.pid" ] && kill "$(cat "$work/dhclient.pid")" 2>/dev/null || true
grep -q "fixed-address 10.100.1.11;" "$work/dhclient.leases" || hb_fail "dhclient: wrong address" "$work/dhclient.leases"
grep -q 'filename "TFTP\\\\x64\\\\pxeboot.n12";' "$work/dhclient.leases" || hb_fail "dhclient: wrong boot file" "$work/dhclient.leases"

# The leases reach the reservations file, and after a restart the first machine gets
# its address back while a new one does not get it.
for i in $(seq 1 100); do
  grep -q '52:54:00:00:00:02' "$work/HBserver/config/server_0_unmanaged.txt" 2>/dev/null && break
  sleep 0.05
done
grep -q '"52:54:00:00:00:01"' "$work/HBserver/config/server_0_unmanaged.txt" ||
  hb_fail "reservations not saved" "$work/HBserver/config/server_0_unmanaged.txt"
hb_server_stop
hb_server_start "$work/HBserver"
grep -q "Loaded from File" "$work/HBserver/HBserver.log" || true
ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" address 52:54:00:00:00:03
udhcpc_lease "$work/third"
grep -qx "ip=10.100.1.12" "$work/third" || hb_fail "a new machine took a reserved address" "$work/third"
ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" address 52:54:00:00:00:01
udhcpc_lease "$work/again"
grep -qx "ip=10.100.1.10" "$work/again" || hb_fail "the first machine lost its address" "$work/again"
hb_server_stop
echo "dhcp clients: pass"
