#!/usr/bin/env bash
# The monitor with the real server in a network namespace: a busybox udhcpc lease drives the
# slot of its address to WAITING, and a broadcast announcement sent by socat is logged with
# its control characters replaced.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "m$$"
work=$(mktemp -d /tmp/hbmon.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT
port=${HB_BROADCAST_PORT:-4960}
dir=$work/HBserver
log=$dir/HBserver.log

hb_server_folder "$dir"
printf '[NETBOOT]\r\nBROADCAST_PORT = %s\r\n' "$port" > "$dir/config/hosts.ini"
printf '[PXE_CONFIG]\r\nHBSERVER_LOGLEVEL = 2\r\n' > "$dir/config/HBServer.ini"
mkdir -p "$dir/Layouts"
printf '[SETTINGS]\r\nLAYOUT   = "bench.cfg" \r\n' > "$dir/Layouts/layout.ini"
printf '%s\r\n' '[GROUPS]' 'COUNT = 1' '' '[GROUP_00]' 'XPOS   = 10 ' 'YPOS   = 20 ' 'WIDTH  = 270 ' \
  'HEIGHT = 141 ' 'LABEL  = "Bench" ' 'SERVER = "10.100.1.2" ' '' '' '[SYSTEMS]' 'COUNT = 2' '' '[SYSTEM_00]' \
  'XPOS   = 10 ' 'YPOS   = 10 ' 'WIDTH  = 120 ' 'HEIGHT = 86 ' 'GROUP  = 0 ' 'IP     = "10.100.1.10" ' \
  'ALIAS  = "" ' '' '[SYSTEM_01]' 'XPOS   = 140 ' 'YPOS   = 10 ' 'WIDTH  = 120 ' 'HEIGHT = 86 ' 'GROUP  = 0 ' \
  'IP     = "10.100.1.11" ' 'ALIAS  = "" ' > "$dir/Layouts/bench.cfg"
hb_server_start "$dir"

ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" address 52:54:00:00:00:01
hb_client busybox udhcpc -i "$HB_IF_CLIENT" -n -q -f -t 8 -T 1 -s /bin/true > "$work/udhcpc.out" 2>&1 ||
  hb_fail "udhcpc got no lease" "$work/udhcpc.out" "$log"
hb_wait 10 grep -q "Monitor slot 10.100.1.10: state 1 WAITING" "$log" || hb_fail "the slot did not go to WAITING" "$log"
grep -q "Monitor slot 10.100.1.11: state 1" "$log" && hb_fail "a slot without a lease went to WAITING" "$log"

# The announcement: escape sequences, a bell and a format directive, sent until it is logged
# (the listener may still be binding when the first one goes out).
grep -q "ListenForBroadcastAnnouncement on 10.100.1.2" "$log" || hb_fail "no listener started" "$log"
ip -n "$HB_NS_CLIENT" addr add 10.100.1.200/16 dev "$HB_IF_CLIENT"
announce() {
  printf 'bench\033[31m ready\a%%s%%n\n' |
    hb_client socat -u - "UDP-DATAGRAM:10.100.255.255:$port,broadcast" 2>/dev/null || true
  grep -qF 'bench.[31m ready.%s%n.' "$log"
}
hb_wait 10 announce || hb_fail "the announcement was not logged as text" "$log"
if grep -q $'\033' "$log"; then hb_fail "a control character reached the log" "$log"; fi
hb_server_stop
echo "monitor peers: pass"
