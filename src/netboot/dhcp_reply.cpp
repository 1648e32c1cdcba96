/*
 * Turns one received DHCP or BSDP datagram into a reply. DHCP_HandleDatagram parses the datagram.
 * Apple INFORM requests that parse to an ACK take the BSDP path, and all others go to
 * DHCP_Send_Reply, which gets an entry from the server's pool, adds options and sends the reply on
 * the socket the request came in on. A non-negative result from DHCP_Send_Reply is an entry index,
 * which the handler then tags with the client architecture and adds to the client list. Each reply
 * sent is counted in the server's metrics.
 */
#include "netboot/dhcp_reply.h"

#include <arpa/inet.h>

#include "foundation/log.h"
#include "netboot/client_list.h"
#include "netboot/netboot_metrics.h"
#include "platform/clock.h"

namespace {

// A reply port named by the client is used only below this, that is ports 1..1023.
constexpr int kBsdpReplyPortLimit = 1024;

DhcpReplyContext ReplyContext(const DhcpServerConfig& cfg) {
  // A snapshot of the config and globals, so option building works from one consistent set.
  NetbootGlobals g = GetNetbootGlobals();
  DhcpReplyContext ctx;
  ctx.server = cfg.octets;
  ctx.address_text = cfg.address;
  ctx.host_name = g.host_name;
  ctx.subnet_size = cfg.subnet_size;
  ctx.gateway = cfg.gateway;
  ctx.dns1 = cfg.dns1;
  ctx.dns2 = cfg.dns2;
  ctx.vendor_specific = g.vendor_specific_hb != 0;
  return ctx;
}

DhcpServerMetrics& Counters(const DhcpServer& server) {
  // Indexed by the server's own index, so each server keeps its own counters.
  return GetNetbootMetrics().dhcp[static_cast<size_t>(server.Index())];
}

// A reply of `type` went out.
void CountReply(const DhcpServer& server, int type) {
  DhcpServerMetrics& m = Counters(server);
  // Only OFFER, ACK and NAK are counted; any other reply type leaves the counters unchanged.
  if (type == kDhcpOffer) m.offers.Add();
  if (type == kDhcpAck) m.acks.Add();
  if (type == kDhcpNak) m.naks.Add();
}

std::string UpperMac(const MacAddress& mac) { return MacTextColons(mac, true); }

std::string ExpiryClock(int64_t expiry) {
  // Local time of day of the expiry, for example 14:05:09, shown in the client list.
  std::tm t = LocalTime(static_cast<std::time_t>(expiry));
  return FormatText("%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

void DhcpLog(const DhcpServer& server, int level, const std::string& text) {
  // Level 0 is always written; higher levels only when the server's configured level reaches them.
  if (level > 0 && server.Config().dhcp_log_level < level) return;
  if (!text.empty() && text.back() == '\n') WriteLog(text, 0);
  else WriteLog(text + "\n", 0);
}

int DHCP_ParseRequest(DhcpServer& server, const uint8_t* data, size_t size, const DatagramSource& from,
                      DhcpRequest& r) {
  // A datagram that fails to parse yields 0, with nothing logged here.
  if (DHCP_ParseDatagram(data, size, r) == 0) return 0;
  r.sender_address = from.address;
  const char* what = nullptr;
  switch (r.request_type) {
    case kDhcpBootp: what = "-> BOOTPREQUEST for %s (%s) on %s"; break;
    case kDhcpDiscover: what = "-> DHCPDISCOVER for %s (%s) on %s"; break;
    case kDhcpRequest: what = "-> DHCPREQUEST for %s (%s) on %s"; break;
    case kDhcpInform:
      // An INFORM is logged only for BSDP LIST or SELECT; other types parse but are not logged.
      if (r.bsdp_type == kBsdpList) what = "-> DHCPINFORM[LIST] for %s (%s) on %s";
      else if (r.bsdp_type == kBsdpSelect) what = "-> DHCPINFORM[SELECT] for %s (%s) on %s";
      break;
    default: break;
  }
  if (what != nullptr) {
    DhcpLog(server, 2, FormatText(what, r.mac_text.c_str(), r.spare.c_str(), server.Config().address.c_str()));
  }
  return 1;
}

int DHCP_Send_Reply(DhcpServer& server, DhcpRequest& r, DhcpPacketIo& io, DhcpSocketKind socket) {
  const DhcpServerConfig cfg = server.Config();
  DhcpPool& pool = server.Pool();
  const int64_t now = DateNow();
  DHCP_ClearOptions(r);
  const MacAddress mac = r.mac();
  const int selector = BootSelector(cfg);
  std::string label;
  if (r.request_type == kDhcpBootp || r.request_type == kDhcpDiscover || r.request_type == kDhcpRequest) {
    // Switches get no boot file; every other client gets one chosen from its MAC, its architecture
    // and the configured selector.
    if (pool.FindSwitch(mac) >= 0) {
      label = "Switch";
      r.boot_file.clear();
    } else {
      label = DHCP_ArchitectureLabel(r.architecture, selector);
      std::string file;
      DHCP_SelectBootFile(file, r.mac_text, r.architecture, selector);
      DHCP_SetBootFile(r, file);
    }
  }

  int index = -1;
  bool nak = false;
  bool blocked = false;
  DhcpClientEntry entry;
  switch (r.request_type) {
    case kDhcpBootp:
      DhcpLog(server, 2, "    DHCP_Send_Reply to DHCP_MSG_BOOTP packet");
      // BOOTP only fills yiaddr, offset 16 of the BOOTP header, from an existing entry and returns
      // -1 without sending; Lookup in BOOTP mode never assigns an entry.
      index = pool.Lookup(0, mac, LookupMode::kBootp, now);
      if (index >= 0 && pool.CopyEntry(index, entry)) {
        r.SetField32(16, entry.address);
      } else {
        r.SetField32(16, 0);
        DhcpLog(server, 1, FormatText("No Entry found for BOOTPREQUEST from Host %s", r.mac_text.c_str()));
      }
      return -1;
    case kDhcpDiscover:
    case kDhcpRequest: {
      const bool discover = r.request_type == kDhcpDiscover;
      DhcpLog(server, 2, discover ? "    DHCP_Send_Reply to DHCP_MSG_DISCOVER packet"
                                  : "    DHCP_Send_Reply to DHCP_MSG_REQUEST packet");
      index = pool.Lookup(0, mac, discover ? LookupMode::kDiscover : LookupMode::kRequest, now);
      if (index >= 0 && pool.CopyEntry(index, entry)) {
        r.SetField32(16, entry.address);
        r.reply_type = discover ? kDhcpOffer : kDhcpAck;
        // A PXE-blocked entry still gets its address, but the boot file is blanked.
        blocked = entry.pxe_block_until != 0;
        if (blocked) DHCP_SetBootFile(r, std::string());
        if (cfg.dhcp_log_level != 0) {
          WriteLog(FormatText("%s to %s (%s) -  Use %s && %s\n", discover ? "DHCPOFFER" : "DHCPACK",
                              UpperMac(entry.mac).c_str(), label.c_str(), entry.address_text.c_str(),
                              r.boot_file.c_str()),
                   0);
        }
      } else if (discover) {
        // Without a free address nothing is sent: a broadcast without a message type is
        // not a valid DHCP message, and the lookup has logged why.
        return -1;
      } else {
        // A REQUEST the pool cannot serve is answered with a NAK and yiaddr 0.
        index = -1;
        r.SetField32(16, 0);
        nak = true;
        if (cfg.dhcp_log_level != 0) {
          WriteLog(FormatText("DHCP NACK Request from %ld\n", static_cast<long>(r.packet[12] | (r.packet[13] << 8))), 0);
        }
      }
      break;
    }
    case kDhcpDecline: {
      DhcpLog(server, 2, "    DHCP_Send_Reply to DHCP_MSG_DECLINE packet");
      Counters(server).declines.Add();
      // RFC 2131 clients name the declined address in option 50 and leave ciaddr 0.
      uint32_t key = r.ciaddr() != 0 ? r.ciaddr() : r.requested_address;
      if (key != 0) {
        // Decline mode finds the MAC's own entry first and otherwise the entry at this address;
        // that entry is then locked for 300 seconds.
        int found = pool.Lookup(key, mac, LookupMode::kDecline, now);
        if (found >= 0) {
          pool.Decline(found, now);
          DhcpLog(server, 1, FormatText("IP Address %s declined by Host %s (%s), locked", Ipv4Text(key).c_str(),
                                        r.mac_text.c_str(), r.spare.c_str()));
        } else {
          DhcpLog(server, 1, FormatText("IP Address 0x%x released by Host %s (%s)", ntohl(key), r.mac_text.c_str(),
                                        r.spare.c_str()));
        }
      }
      // -2 marks a handled DECLINE; nothing is sent.
      return -2;
    }
    case kDhcpRelease:
      DhcpLog(server, 2, "    DHCP_Send_Reply to DHCP_MSG_RELEASE packet");
      // A RELEASE without ciaddr is ignored. Release mode frees the MAC's own entry unless it is
      // PXE-blocked.
      if (r.ciaddr() != 0) {
        int found = pool.Lookup(r.ciaddr(), mac, LookupMode::kRelease, now);
        if (found >= 0) {
          DhcpLog(server, 1, FormatText("IP Address %s released by Host %s (%s)", Ipv4Text(r.ciaddr()).c_str(),
                                        r.mac_text.c_str(), r.spare.c_str()));
        } else {
          DhcpLog(server, 1, FormatText("IP Address 0x%x released by Host %s (%s)", ntohl(r.ciaddr()),
                                        r.mac_text.c_str(), r.spare.c_str()));
        }
      }
      // -3 is the one result the handler does not log.
      return -3;
    case kDhcpInform:
      DhcpLog(server, 2, "    DHCP_Send_Reply to DHCP_MSG_INFORM packet");
      r.reply_type = kDhcpAck;
      // An INFORM ACK assigns no address.
      r.SetField32(16, 0);
      if (cfg.dhcp_log_level != 0) {
        WriteLog(FormatText("DHCPACK (inform) to ciaddr %X, client MAC %s\n", ntohl(r.ciaddr()), UpperMac(mac).c_str()),
                 0);
      }
      break;
    default:
      DhcpLog(server, 0, FormatText("    DHCP_Send_Reply can not respond to msg type %d\n", r.request_type));
      return -1;
  }

  // The log names the entry's MAC when an entry was found, and the requester's MAC otherwise.
  const MacAddress trace_mac = index >= 0 ? entry.mac : mac;
  DhcpLog(server, 2, FormatText("  Adding options to packet for %s\n", UpperMac(trace_mac).c_str()));
  DhcpReplyContext ctx = ReplyContext(cfg);
  if (nak) {
    DHCP_AddNakOptions(ctx, r);
  } else {
    // Asked again here, which also marks a switch as seen; the value becomes the lease-time
    // option.
    ctx.lease_time = static_cast<uint32_t>(pool.LeaseTime(mac));
    DHCP_AddOptions(ctx, r, blocked);
  }
  DhcpLog(server, 2, FormatText("  Completed options to packet for %s\n", UpperMac(trace_mac).c_str()));

  const NetbootPorts ports = GetNetbootGlobals().ports;
  const uint32_t giaddr = r.giaddr();
  // Without a relay the reply is broadcast to the client port; with a relay it goes to the relay's
  // address on the server port.
  const uint32_t destination = giaddr == 0 ? htonl(INADDR_BROADCAST) : giaddr;
  const uint16_t port = giaddr == 0 ? ports.client : ports.dhcp;
  // Op 2 marks a BOOTREPLY, and the length sent ends at the last option.
  r.packet[0] = 2;
  r.length = r.options_length;
  // Only the broadcast reply to a DISCOVER is sent without routing.
  const bool dont_route = r.request_type == kDhcpDiscover && giaddr == 0;
  int error = io.Send(socket, destination, port, r.packet.data(), static_cast<size_t>(r.length), dont_route);
  if (error != 0) {
    WriteLogF(0, "DHCP socket error -> %d\n", error);
    return -1;
  }
  // A NAK is counted as a NAK; any other reply is counted by its reply type.
  CountReply(server, nak ? static_cast<int>(kDhcpNak) : r.reply_type);
  // INFORM has no pool entry, so it reports -1 even after a successful send.
  return r.request_type == kDhcpInform ? -1 : index;
}

int DHCP_Send_BSDP_Reply(DhcpServer& server, DhcpRequest& r, DhcpPacketIo& io, DhcpSocketKind socket) {
  const DhcpServerConfig cfg = server.Config();
  DHCP_BuildBsdpReply(ReplyContext(cfg), r);
  DhcpLog(server, 2, FormatText("    DHCP_Send_BSDP_Reply :  bootfile header = %s\n", r.boot_file.c_str()));
  DhcpLog(server, 2, FormatText("    DHCP_Send_BSDP_Reply :  reply type = %d, subtype = %d\n", r.reply_type,
                                r.bsdp_type));
  // A Mac that cannot listen on the client port names a privileged one instead (BSDP
  // sub-option 5); nothing else moves the reply, so a forged request cannot aim it at
  // another service of the requesting address.
  const bool named = r.bsdp_reply_port > 0 && r.bsdp_reply_port < kBsdpReplyPortLimit;
  // Any other value, including 0 and 1024 or more, goes to the standard client port.
  const uint16_t port = named ? static_cast<uint16_t>(r.bsdp_reply_port) : GetNetbootGlobals().ports.client;
  // BSDP replies are sent unicast to the sender's address, never broadcast.
  int error = io.Send(socket, r.sender_address, port, r.packet.data(), static_cast<size_t>(r.length), false);
  if (error != 0) {
    DhcpLog(server, 1, FormatText("   BSDP OFFER sendto failed with WSA error %d\n", error));
  } else {
    CountReply(server, r.reply_type);
  }
  // Always 1, whether or not the send worked.
  return 1;
}

void DHCP_HandleDatagram(DhcpServer& server, const uint8_t* data, size_t size, const DatagramSource& from,
                         DhcpPacketIo& io) {
  DhcpRequest r;
  if (DHCP_ParseRequest(server, data, size, from, r) == 0) {
    // A parse failure is logged only when the first byte is not 2, the BOOTREPLY op, so BOOTREPLY
    // datagrams stay quiet.
    if (size > 0 && data[0] != 2) DhcpLog(server, 1, "DHCP_ParseRequest returned 0");
    return;
  }
  if (r.architecture == kArchApple && r.request_type == kDhcpInform && r.reply_type == kDhcpAck) {
    DHCP_Send_BSDP_Reply(server, r, io, from.socket);
    return;
  }
  int index = DHCP_Send_Reply(server, r, io, from.socket);
  if (index < 0) {
    // -3 from a RELEASE is not logged; -1 and -2 are.
    if (index != -3) DhcpLog(server, 1, FormatText("DHCP_Send_Reply returned %d\n", index));
    return;
  }
  DhcpPool& pool = server.Pool();
  const int architecture = r.architecture;
  // The architecture is stored only after an OFFER or ACK was sent for this entry.
  pool.UpdateEntry(index, [architecture](DhcpClientEntry& e) { e.architecture = architecture; });
  DhcpClientEntry entry;
  if (!pool.CopyEntry(index, entry)) return;
  const char* what = r.reply_type == kDhcpOffer ? "DHCP Offer" : "DHCP Ack";
  const std::string label = pool.FindSwitch(entry.mac) >= 0
                                ? std::string("Switch")
                                : DHCP_ArchitectureLabel(architecture, BootSelector(server.Config()));
  // Adds the entry to the client list, with its expiry shown as a time of day.
  AddIPEntry(server.Index(), index, -1, entry.address, entry.address_text, MacTextColons(entry.mac, false),
             ExpiryClock(entry.expiry), FormatText("%s (%s)", what, label.c_str()));
}
