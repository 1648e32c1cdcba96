"""Runs in the client namespace: DISCOVERs with each client architecture must be offered
the right loader, and a Mac's BSDP LIST (broadcast to 67) and SELECT (unicast to 4011)
must be answered. Usage: peer_boot_choice.py IFACE CLIENT_ADDRESS"""
import socket
import struct
import sys
import threading
import time

from scapy.all import AsyncSniffer, Ether, IP, UDP, Raw, conf, get_if_hwaddr, sendp

conf.verb = 0
IFACE, CLIENT = sys.argv[1], sys.argv[2]
SERVER = "10.100.1.2"
COOKIE = bytes([99, 130, 83, 99])
failures = []


def request(mac, options, ciaddr="0.0.0.0", xid=0x1234):
    head = struct.pack("!BBBBIHH4s4s4s4s16s64s128s", 1, 1, 6, 0, xid, 0, 0x8000, socket.inet_aton(ciaddr),
                       bytes(4), bytes(4), bytes(4), mac + bytes(10), bytes(64), bytes(128))
    body = b"".join(bytes([code, len(data)]) + data for code, data in options)
    return head + COOKIE + body + b"\xff"


def options_of(reply):
    out, i = {}, 240
    while i < len(reply) and reply[i] != 255:
        if reply[i] == 0:
            i += 1
            continue
        out[reply[i]] = reply[i + 2:i + 2 + reply[i + 1]]
        i += 2 + reply[i + 1]
    return out


def broadcast(mac, payload, source="0.0.0.0"):
    got = []

    def keep(p):
        data = bytes(p[UDP].payload)
        if data[28:34] == mac:
            got.append(data)

    listening = threading.Event()
    sniffer = AsyncSniffer(iface=IFACE, lfilter=lambda p: UDP in p and p[UDP].dport == 68, prn=keep,
                           started_callback=listening.set)
    sniffer.start()
    listening.wait(10)
    mac_text = ":".join("%02x" % b for b in mac)
    sendp(Ether(src=mac_text, dst="ff:ff:ff:ff:ff:ff") / IP(src=source, dst="255.255.255.255") /
          UDP(sport=68, dport=67) / Raw(payload), iface=IFACE)
    deadline = time.time() + 10
    while time.time() < deadline and not got:
        time.sleep(0.02)
    sniffer.stop()
    return got[0] if got else None


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s %s" % (name, detail))


CASES = [(0, "TFTP\\x64\\pxeboot.n12"), (6, "TFTP\\x86\\bootia32.efi"), (7, "TFTP\\x64\\bootx64.efi"),
         (9, "TFTP\\x64\\bootx64.efi"), (11, "TFTP\\arm64\\EFI\\Boot\\bootaa64.efi"), (16, "TFTP\\x64\\pxeboot.n12")]
for n, (arch, expected) in enumerate(CASES):
    mac = bytes([0x52, 0x54, 0x00, 0xbb, 0x00, n + 1])
    reply = broadcast(mac, request(mac, [(53, b"\x01"), (93, struct.pack("!H", arch))]))
    check("arch %d" % arch, reply is not None, "no offer")
    if reply is None:
        continue
    opts = options_of(reply)
    check("arch %d offer" % arch, opts.get(53) == b"\x02", repr(opts.get(53)))
    file_field = reply[108:236].split(b"\0")[0].decode()
    check("arch %d file" % arch, file_field == expected, file_field)
    check("arch %d option 67" % arch, opts.get(67) == expected.encode() + b"\0", repr(opts.get(67)))

# BSDP LIST, broadcast to port 67 from the Mac's own address.
mac = bytes([0x52, 0x54, 0x00, 0xbb, 0x01, 0x01])
vendor = b"AAPLBSDPC/i386/MacBookPro11,1"
reply = broadcast(mac, request(mac, [(53, b"\x08"), (60, vendor), (43, bytes([1, 1, 1, 2, 2, 1, 1]))], CLIENT), CLIENT)
check("bsdp list", reply is not None, "no reply")
if reply is not None:
    opts = options_of(reply)
    check("bsdp list vendor class", opts.get(60) == b"AAPLBSDPC", repr(opts.get(60)))
    check("bsdp list image", b"ZPX Hexawipe" in opts.get(43, b""), repr(opts.get(43)))

# BSDP SELECT, unicast to the BSDP port; the answer comes back to the sender.
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind((CLIENT, 68))
s.settimeout(10)
s.sendto(request(mac, [(53, b"\x08"), (60, vendor), (43, bytes([1, 1, 2, 2, 2, 1, 1]))], CLIENT), (SERVER, 4011))
try:
    data, source = s.recvfrom(2048)
    check("bsdp select source", source[0] == SERVER, repr(source))
    check("bsdp select file", data[108:236].split(b"\0")[0] == b"TFTP\\x64\\http_ipxe.efi", repr(data[108:140]))
    check("bsdp select has no option 67", 67 not in options_of(data))
except socket.timeout:
    check("bsdp select", False, "no reply on 4011")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("boot choice: pass")
