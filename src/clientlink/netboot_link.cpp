/*
 * Fills three link services with DHCP-backed lambdas, each using server 0 and the server-number
 * and index out-parameters only for the address look-up.
 */
#include "clientlink/netboot_link.h"

#include <algorithm>

#include "clientlink/services.h"
#include "netboot/dhcp_server.h"
#include "netboot/pool_actions.h"
#include "netboot/boot_servers.h"

void LinkNetbootServices(ClientLinkServices& services) {
  // The bench's first server is the one whose clients a suspension names.
  services.suspend_pxe = [](const unsigned char* mac, std::time_t until) {
    // With no DHCP servers there is nothing to suspend, so the call returns false.
    if (DhcpServerCount() == 0) return false;
    MacAddress address{};
    // Reads exactly address.size() bytes from `mac`, so the caller must supply that many.
    std::copy(mac, mac + address.size(), address.begin());
    return DHCP_DisablePXE(0, address, static_cast<int64_t>(until));
  };
  services.snapshot_client_known = [](const std::string& address) {
    int server = 0;
    int index = 0;
    return FindClientByAddressText(address, server, index);
  };
  services.network_boot_status_texts = []() -> std::vector<std::string> {
    if (DhcpServerCount() == 0) return {};
    DhcpServer& server = GetDhcpServer(0);
    // The texts come in this order: DHCP status, adapter status, then TFTP status of server 0.
    return {server.DhcpStatus(), server.AdapterStatus(), TftpStatus(0)};
  };
}
