#!/usr/bin/env bash
# A virtual PC with Debian's iPXE ROM (qemu, software emulation) on a tap device bridged to
# the client side boots from the real server: DHCP gives it an address and the loader, TFTP
# serves the loader, an iPXE script, which fetches the BCD store over HTTP boot (naming its
# address) and the WinPE image over TFTP relative to the loader.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "q$$"
work=$(mktemp -d /tmp/hbpeer.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT

dir=$work/HBserver
hb_server_folder "$dir"
echo "TFTP_LogLevel    = 1" >> "$dir/config/dhcp.ini"
mkdir -p "$dir/TFTP/x64/Boot" "$dir/TFTP/x64/sources"
cat > "$dir/TFTP/x64/pxeboot.n12" <<'IPXE'
#!ipxe
echo hb-script-started
imgfetch http://${next-server}/Boot/BCD?IP=${ip} && echo hb-http-ok || echo hb-http-failed
imgfetch sources/boot.wim && echo hb-wim-ok || echo hb-wim-failed
IPXE
echo "efi bcd for apple clients" > "$dir/TFTP/x64/Boot/BCD.efi"
head -c $((2 * 1024 * 1024)) /dev/urandom > "$dir/TFTP/x64/sources/boot_10_x64.wim"
hb_server_start "$dir"

# The client side becomes a bridge joining the veth end and the virtual PC's tap device.
ip -n "$HB_NS_CLIENT" link add hbbr type bridge
ip -n "$HB_NS_CLIENT" link set "$HB_IF_CLIENT" master hbbr
ip -n "$HB_NS_CLIENT" tuntap add dev hbtap mode tap
ip -n "$HB_NS_CLIENT" link set hbtap master hbbr
ip -n "$HB_NS_CLIENT" link set hbtap up
ip -n "$HB_NS_CLIENT" link set hbbr up

hb_client qemu-system-x86_64 -accel tcg -m 96 -nographic -no-reboot -boot n \
  -netdev tap,id=n0,ifname=hbtap,script=no,downscript=no -device e1000,netdev=n0,mac=52:54:00:12:34:56 \
  > "$work/qemu.out" 2>&1 &
for i in $(seq 1 1500); do
  grep -q "hb-wim-" "$work/qemu.out" && break
  sleep 0.1
done
# The virtual PC ends with the namespace (hb_netns_down ends every process in it by pid).
grep -q "hb-script-started" "$work/qemu.out" || hb_fail "the loader script did not run" "$work/qemu.out" "$dir/HBserver.log"
grep -q "hb-http-ok" "$work/qemu.out" || hb_fail "HTTP boot failed" "$work/qemu.out" "$dir/HBserver.log"
grep -q "hb-wim-ok" "$work/qemu.out" || hb_fail "the image did not arrive" "$work/qemu.out" "$dir/HBserver.log"
grep -q "DHCPACK to 52:54:00:12:34:56" "$dir/HBserver.log" || hb_fail "no DHCP ACK" "$dir/HBserver.log"
grep -q "downloading (BIOS x64, window 1, blocksz .*) = TFTP.x64.pxeboot.n12" "$dir/HBserver.log" ||
  hb_fail "loader not served by TFTP" "$dir/HBserver.log"
grep -q "PXE complete in " "$dir/HBserver.log" || hb_fail "image transfer not completed" "$dir/HBserver.log"
hb_server_stop
echo "pxe boot: pass"
