#include "netboot/register.h"

#include "netboot/boot_config.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_service.h"
#include "netboot/netboot_panel.h"
#include "netboot/network_setup.h"

void RegisterNetboot(Parts& parts) {
  parts.network_boot_setup = [] { InstallPXEConfig(); };
  parts.load_network_boot_settings = [] { LoadDhcpIni(); };
  parts.save_network_boot_settings = [] { SaveDhcpIni(); };
  parts.dhcp_autostart = [] { return GetNetbootGlobals().autostart != kNetbootDisabled; };
  // Leaving PXE mode switches network boot off; coming back restores the mode it had.
  parts.dhcp_set_autostart_and_running = [](bool on) {
    static int remembered = kNetbootDhcpTftp;
    if (!on) DHCP_StopServers();
    UpdateNetbootGlobals([on](NetbootGlobals& g) {
      if (!on && g.autostart != kNetbootDisabled) remembered = g.autostart;
      g.autostart = on ? remembered : kNetbootDisabled;
    });
    ServersRunning().store(on);
  };
  parts.dhcp_start = [] { DHCP_Start(); };
  parts.start_client_list_refresher = [] { ClientListRefresher().Start(); };
  parts.set_network_boot_status = [](const std::string& text) {
    for (int i = 0; i < DhcpServerCount(); ++i) GetDhcpServer(i).SetAdapterStatus(text);
  };
  parts.services.push_back(&NetbootService());
  parts.services.push_back(&ClientListRefresher());
}
