/*
 * Feeds boot-server events into the client list and the pool. A transfer status goes into the row
 * of its address and keeps that row's address, MAC and expiry texts. A named client's pool entry
 * is marked Apple. Both then ask the monitor to redraw that address.
 */
#include "netboot/boot_progress.h"

#include <arpa/inet.h>

#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/net_text.h"
#include "netboot/netboot_hooks.h"

void ReportBootProgress(int server, uint32_t ip, const std::string& status) {
  std::string address_text, mac, expiry;
  for (const ClientRow& row : ClientRows()) {
    if (row.address != ip) continue;
    address_text = row.address_text;
    mac = row.mac_text;
    expiry = row.expiry_text;
    break;
  }
  // An address with no row gets its dotted text from the number, and AddIPEntry then appends a new
  // row with empty MAC and expiry.
  if (address_text.empty()) address_text = Ipv4Text(ip);
  AddIPEntry(server, -1, -1, ip, address_text, mac, expiry, status);
  NotifyMonitor(address_text);
}

int MarkAppleClient(const std::string& address_text) {
  int server = 0, index = 0;
  if (!FindClientByAddressText(address_text, server, index)) return 0;
  GetDhcpServer(server).Pool().UpdateEntry(index, [](DhcpClientEntry& e) {
    e.architecture = 255;
    e.changed = 1;
  });
  NotifyMonitor(address_text);
  return 255;
}
