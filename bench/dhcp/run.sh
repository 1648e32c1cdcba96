#!/usr/bin/env bash
# The 200-client burst: perfdhcp (Kea) against our DHCP server and against dnsmasq, each in
# its own pair of network namespaces, in one run. Prints both rates and their ratio, and
# fails unless our server gave every client an address with no address given twice.
# Usage: bench/dhcp/run.sh [CLIENTS]   (root; HBSERVER names the binary)
set -euo pipefail
cd "$(dirname "$0")/../.."
clients=${1:-200}
source tests/netboot/netns.sh
work=$(mktemp -d /tmp/hbbench.XXXXXX)
hb_netns_up "x$$"
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT
ip -n "$HB_NS_CLIENT" addr add 10.100.200.1/16 dev "$HB_IF_CLIENT"

# One burst: every client's DISCOVER within a second, then a REQUEST on each OFFER. Nothing
# is retransmitted and a reply counts however late it comes (our server answers one
# request every 250 ms, so the last ones wait long). The burst ends when `count` (the
# machines the server has acknowledged, read from its log) reaches the number of clients;
# perfdhcp then writes its report on SIGINT. Sets `seconds`.
burst() {
  local out=$1 count=$2 start now pid
  start=$(date +%s.%N)
  # "ip netns exec" becomes perfdhcp, so $! is perfdhcp's own pid.
  ip netns exec "$HB_NS_CLIENT" perfdhcp -4 -l "$HB_IF_CLIENT" -B -r "$clients" -n "$clients" -n "$clients" -R "$clients" -u -x e \
    -d 500 -W 500000000 255.255.255.255 > "$out" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    [ "$($count)" -ge "$clients" ] && break
    now=$(date +%s.%N)
    [ "$(echo "$now - $start > 500" | bc)" = 1 ] && break
    sleep 0.1
  done
  seconds=$(echo "$(date +%s.%N) - $start" | bc -l)
  sleep 0.5
  kill -INT "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ours_count() {
  grep -o 'DHCPACK to [0-9A-F:]*' "$work/HBserver/HBserver.log" 2>/dev/null | sort -u | wc -l
}
dnsmasq_count() {
  grep -o 'DHCPACK([^)]*) [0-9.]* [0-9a-f:]*' "$work/dnsmasq.log" 2>/dev/null | awk '{print $3}' | sort -u | wc -l
}

# "received packets" of the REQUEST-ACK block, and its "non unique addresses".
acks() { sed -n '/Statistics for: REQUEST-ACK/,/non unique/p' "$1" | sed -n 's/^received packets: //p'; }
duplicates() { sed -n '/Statistics for: REQUEST-ACK/,/non unique/p' "$1" | sed -n 's/^non unique addresses: //p'; }

run_ours() {
  hb_server_folder "$work/HBserver"
  sed -i 's/^DHCP_LogLevel .*/DHCP_LogLevel    = 1/' "$work/HBserver/config/dhcp.ini"
  HB_SLEEP_SCALE=1 hb_server_start "$work/HBserver"
  sleep 2  # the first next-free scan
  burst "$work/ours.out" ours_count
  ours_seconds=$seconds
  hb_server_stop
}

run_dnsmasq() {
  ip netns exec "$HB_NS_SERVER" dnsmasq --no-daemon --port=0 --no-ping --interface="$HB_IF_SERVER" --bind-interfaces \
    --dhcp-range=10.100.1.10,10.100.1.254,255.255.0.0,300 --dhcp-boot='TFTP\x64\pxeboot.n12' --no-resolv \
    --dhcp-leasefile="$work/dnsmasq.leases" --log-facility="$work/dnsmasq.log" > /dev/null 2>&1 &
  local pid=$!
  sleep 1
  burst "$work/dnsmasq.out" dnsmasq_count
  dnsmasq_seconds=$seconds
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run_dnsmasq
run_ours
ours_acks=$(acks "$work/ours.out")
dnsmasq_acks=$(acks "$work/dnsmasq.out")
ours_rate=$(echo "${ours_acks:-0} / $ours_seconds" | bc -l)
dnsmasq_rate=$(echo "${dnsmasq_acks:-0} / $dnsmasq_seconds" | bc -l)
printf 'dhcp burst of %d clients\n' "$clients"
printf '  hbserver: %3d leased in %6.1f s = %7.2f leases/s, %s duplicate\n' "${ours_acks:-0}" "$ours_seconds" \
  "$ours_rate" "$(duplicates "$work/ours.out")"
printf '  dnsmasq:  %3d leased in %6.1f s = %7.2f leases/s, %s duplicate\n' "${dnsmasq_acks:-0}" "$dnsmasq_seconds" \
  "$dnsmasq_rate" "$(duplicates "$work/dnsmasq.out")"
printf '  ratio hbserver/dnsmasq: %.3f (hbserver answers one request per 250 ms by design)\n' \
  "$(echo "$ours_rate / $dnsmasq_rate" | bc -l)"

# Every client leased, none twice: perfdhcp's count, and the reservations the server wrote.
[ "${ours_acks:-0}" -eq "$clients" ] || hb_fail "hbserver leased ${ours_acks:-0} of $clients" "$work/ours.out"
[ "$(duplicates "$work/ours.out")" = 0 ] || hb_fail "hbserver gave an address twice" "$work/ours.out"
macs=$(grep -c '_MAC = ' "$work/HBserver/config/server_0_unmanaged.txt" || true)
unique=$(grep '_MAC = ' "$work/HBserver/config/server_0_unmanaged.txt" | sed 's/.*= //' | sort -u | wc -l)
[ "$macs" -ge "$clients" ] && [ "$macs" -eq "$unique" ] ||
  hb_fail "reservations hold $macs leases for $unique machines" "$work/HBserver/config/server_0_unmanaged.txt"
echo "bench dhcp: pass"
