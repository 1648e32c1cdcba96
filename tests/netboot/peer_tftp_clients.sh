#!/usr/bin/env bash
# Real TFTP clients (curl, tftp-hpa, atftp with a window) download a small boot file and a
# 64 MiB file from the real server in a network namespace, byte for byte; paths that leave
# the TFTP tree are refused; curl fetches a boot file over HTTP boot.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/netboot/netns.sh
hb_netns_up "t$$"
work=$(mktemp -d /tmp/hbpeer.XXXXXX)
trap 'hb_netns_down; [ -n "${HB_KEEP:-}" ] || rm -rf "$work"' EXIT

dir=$work/HBserver
hb_server_folder "$dir"
mkdir -p "$dir/TFTP/x64/Boot" "$dir/TFTP/x64/sources"
head -c 3000 /dev/urandom > "$dir/TFTP/x64/Boot/boot.sdi"
head -c $((64 * 1024 * 1024)) /dev/urandom > "$dir/TFTP/x64/sources/big.bin"
echo "efi bcd" > "$dir/TFTP/x64/Boot/BCD.efi"
echo secret > "$dir/config/login.pass"
hb_server_start "$dir"
ip -n "$HB_NS_CLIENT" addr add 10.100.1.200/16 dev "$HB_IF_CLIENT"
server=$HB_SERVER_ADDRESS
cd "$work"

fetch() {  # peer remote-file
  rm -f out.bin
  case "$1" in
    curl) hb_client curl -s --max-time 60 -o out.bin "tftp://$server/$2" ;;
    tftp-hpa) hb_client tftp -m octet "$server" -c get "$2" out.bin ;;
    atftp) hb_client atftp --option "blksize 1428" --option "windowsize 8" -g -r "$2" -l out.bin "$server" ;;
  esac
}

for peer in curl tftp-hpa atftp; do
  for file in TFTP/x64/Boot/boot.sdi TFTP/x64/sources/big.bin; do
    fetch "$peer" "$file" > peer.out 2>&1 || hb_fail "$peer could not fetch $file" peer.out "$dir/HBserver.log"
    [ "$(sha256sum < out.bin)" = "$(sha256sum < "$dir/$file")" ] || hb_fail "$peer: $file differs"
  done
  for file in config/login.pass TFTP/../config/login.pass 'TFTP\x64\..\..\config\login.pass' /etc/passwd; do
    fetch "$peer" "$file" > peer.out 2>&1 || true
    if [ -s out.bin ]; then hb_fail "$peer was given $file" out.bin; fi
  done
done
grep -q -- "-> 2 || Access violation" "$dir/HBserver.log" || hb_fail "no refusal logged" "$dir/HBserver.log"

rm -f out.bin
hb_client curl -s -f --max-time 20 -o out.bin "http://$server/Boot/BCD.efi" || hb_fail "HTTP boot did not answer"
[ "$(cat out.bin)" = "efi bcd" ] || hb_fail "HTTP boot answered wrongly" out.bin
hb_server_stop
echo "tftp clients: pass"
