/*
 * Builds the network-boot part of the health check. CheckBootServers takes a snapshot of each
 * configured DHCP server (its AutoStart flag, whether its receive loop runs, whether its TFTP
 * dispatcher runs) and hands it to AppendBootServersDown, which applies the PXE-mode and
 * global-mode rules.
 */
#include "netboot/netboot_health.h"

#include "foundation/product_state.h"
#include "netboot/boot_servers.h"
#include "netboot/dhcp_server.h"

void AppendBootServersDown(int operating_mode, int global_mode, const std::vector<BootServerHealth>& servers,
                           std::vector<std::string>& not_running) {
  if (operating_mode != kModePxe) return;
  for (size_t i = 0; i < servers.size(); ++i) {
    const BootServerHealth& s = servers[i];
    if (!s.autostart) continue;
    // Numbers start at 1: the third server reports as "DHCP server 3".
    const std::string number = std::to_string(i + 1);
    // In PXE mode with DHCP and TFTP both on, an autostart server whose loop stopped but whose
    // TFTP runs adds only "DHCP server N".
    if (DhcpEnabled(global_mode) && !s.dhcp_serving) not_running.push_back("DHCP server " + number);
    if (TftpEnabled(global_mode) && !s.tftp_serving) not_running.push_back("TFTP server " + number);
  }
}

void CheckBootServers(std::vector<std::string>& not_running) {
  std::vector<BootServerHealth> servers;
  for (int i = 0; i < DhcpServerCount(); ++i) {
    const DhcpServer& server = GetDhcpServer(i);
    BootServerHealth s;
    s.autostart = server.Config().autostart != 0;
    // Only a running value of exactly 1 counts as serving.
    s.dhcp_serving = server.running.load() == 1;
    s.tftp_serving = TftpServing(i);
    servers.push_back(s);
  }
  AppendBootServersDown(Product().active_server.load(), GetNetbootGlobals().autostart, servers, not_running);
}
