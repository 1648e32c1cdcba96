#include "netboot/register.h"

#include "foundation/health.h"
#include "netboot/boot_config.h"
#include "netboot/boot_servers.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_service.h"
#include "netboot/netboot_health.h"
#include "netboot/netboot_metrics.h"
#include "netboot/netboot_panel.h"
#include "netboot/network_setup.h"
#include "netboot/tftp_cache.h"
#include "platform/state.h"

void RegisterNetboot(Parts& parts) {
  parts.network_boot_setup = [] { InstallPXEConfig(); };
  parts.load_network_boot_settings = [] { LoadDhcpIni(); };
  parts.save_network_boot_settings = [] { SaveDhcpIni(); };
  parts.dhcp_autostart = [] { return GetNetbootGlobals().autostart != kNetbootDisabled; };
  // Leaving PXE mode switches network boot off, boot servers first; coming back restores
  // the mode it had.
  parts.dhcp_set_autostart_and_running = [](bool on) {
    static int remembered = kNetbootDhcpTftp;
    if (!on) {
      TFTP_StopServers();
      DHCP_StopServers();
    }
    UpdateNetbootGlobals([on](NetbootGlobals& g) {
      if (!on && g.autostart != kNetbootDisabled) remembered = g.autostart;
      g.autostart = on ? remembered : kNetbootDisabled;
    });
    ServersRunning().store(on);
  };
  // Each DHCP server starts its own boot servers again.
  parts.dhcp_start = [] {
    TFTP_StopServers();
    DHCP_Start();
  };
  GetNetbootHooks().start_tftp_server = [](int server) { TFTP_Start_Server(server); };
  parts.release_tftp_cache = [] {
    TFTP_StopServers();
    TftpClearCache();
  };
  // After updates the boot files are read again, with the first server's images as the
  // boot servers build the cache. A cache never built (no TFTP server started) or released
  // at shutdown stays as it is; boot requests meanwhile find the last build's files, and
  // transfers keep the snapshot they started with.
  parts.reload_tftp_cache = [] {
    const DhcpServerConfig config = GetDhcpServer(0).Config();
    const std::string root = State().server_folder.empty() ? "." : State().server_folder;
    TftpReloadCache(root, TftpImages{config.tftp_x86_image, config.tftp_x64_image, config.tftp_arm64_image});
  };
  parts.start_client_list_refresher = [] { ClientListRefresher().Start(); };
  parts.set_network_boot_status = [](const std::string& text) {
    for (int i = 0; i < DhcpServerCount(); ++i) GetDhcpServer(i).SetAdapterStatus(text);
  };
  // The boot servers stop before the DHCP threads whose tables they report into.
  AddService(parts, NetbootService());
  AddService(parts, ClientListRefresher());
  AddService(parts, BootServersService(), &NetbootService());
  AddNetbootMetricFamilies();
  AddHealthCheck("netboot", CheckBootServers);
}
