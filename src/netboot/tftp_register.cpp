/*
 * Keeps one TFTP and one HTTP boot server per DHCP server in a process-wide table under one mutex,
 * and ties their start and stop to the DHCP part and the service list. TFTP_Start_Server builds
 * TftpSettings from the DHCP configuration and netboot globals and replaces any earlier pair. Its
 * live callback re-reads the values that may change, and HTTP boot starts only while DHCP runs.
 * Transfer progress flows back into the client list through ReportProgress. Status texts are kept
 * after a server is gone, so TftpStatus can still report them.
 */
#include "netboot/tftp_register.h"

#include <arpa/inet.h>

#include <array>
#include <memory>
#include <mutex>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_service.h"
#include "netboot/http_boot.h"
#include "netboot/tftp_cache.h"
#include "netboot/tftp_server.h"
#include "platform/console.h"
#include "platform/state.h"

namespace {

// status holds each server's last TFTP status text, taken at start and at stop, for use once no
// server object remains.
struct BootServers {
  std::mutex mutex;
  std::array<std::unique_ptr<TftpServer>, kMaxDhcpServers> tftp;
  std::array<std::unique_ptr<HttpBootServer>, kMaxDhcpServers> http;
  std::array<std::string, kMaxDhcpServers> status;
};

BootServers& Servers() {
  // A function-local static is built on first use, and C++11 makes that initialisation
  // thread-safe.
  static BootServers servers;
  return servers;
}

std::string AddressText(uint32_t ip) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{ip};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// A transfer's status goes into the client's row, which keeps its MAC and expiry texts.
void ReportProgress(int server, uint32_t ip, const std::string& status) {
  std::string address_text, mac, expiry;
  // The first row with the client's address supplies its address text, MAC and expiry; without a
  // row the address is formatted below and the MAC and expiry stay empty.
  for (const ClientRow& row : ClientRows()) {
    if (row.address != ip) continue;
    address_text = row.address_text;
    mac = row.mac_text;
    expiry = row.expiry_text;
    break;
  }
  if (address_text.empty()) address_text = AddressText(ip);
  AddIPEntry(server, -1, -1, ip, address_text, mac, expiry, status);
}

// Apple clients name themselves in the HTTP boot URL; their entry is marked for the monitor.
int MarkApple(const std::string& text) {
  int server = 0, index = 0;
  // Returns 0 when no client matches the text, otherwise 255, the architecture value written into
  // the entry.
  if (!FindClientByAddressText(text, server, index)) return 0;
  GetDhcpServer(server).Pool().UpdateEntry(index, [](DhcpClientEntry& e) {
    e.architecture = 255;
    e.changed = 1;
  });
  GetConsole().PanelChanged("monitor");
  return 255;
}

// The caller holds all.mutex. HTTP stops before TFTP, each with five seconds to join; reset
// follows either way, and the TftpServer destructor keeps joining until its threads end.
void StopLocked(BootServers& all, int server) {
  if (all.http[server]) {
    all.http[server]->RequestStop();
    all.http[server]->Join(std::chrono::seconds(5));
    all.http[server].reset();
  }
  if (all.tftp[server]) {
    all.tftp[server]->RequestStop();
    all.tftp[server]->Join(std::chrono::seconds(5));
    // Read after the join, so when the join finished in time the stored text is the stopped
    // server's final status.
    all.status[server] = all.tftp[server]->Status();
    all.tftp[server].reset();
  }
}

class BootServersService : public Service {
 public:
  bool Start() override { return true; }
  // Only signals every server and does not wait; Join then does the blocking stop through
  // TFTP_StopServers.
  void RequestStop() override {
    BootServers& all = Servers();
    std::lock_guard<std::mutex> lock(all.mutex);
    for (auto& s : all.tftp) {
      if (s) s->RequestStop();
    }
    for (auto& s : all.http) {
      if (s) s->RequestStop();
    }
  }
  bool Join(std::chrono::milliseconds) override {
    TFTP_StopServers();
    return true;
  }
};

BootServersService& ServersService() {
  static BootServersService service;
  return service;
}

}  // namespace

TftpPorts LoadTftpPorts() {
  TftpPorts ports;
  auto text = LoadSettingsText("config/hosts.ini");
  if (!text) return ports;
  ReadNetbootPort(*text, "TFTP_PORT", ports.tftp);
  ReadNetbootPort(*text, "TFTP_SLOT_PORT", ports.slots, true);
  ReadNetbootPort(*text, "HTTP_BOOT_PORT", ports.http_boot);
  return ports;
}

int TFTP_Start_Server(int server) {
  // An index out of range starts nothing and returns 0.
  if (server < 0 || server >= kMaxDhcpServers) return 0;
  DhcpServer& dhcp = GetDhcpServer(server);
  DhcpServerConfig config = dhcp.Config();
  NetbootGlobals globals = GetNetbootGlobals();
  TftpPorts ports = LoadTftpPorts();
  TftpSettings settings;
  settings.address = config.address;
  settings.port = ports.tftp;
  settings.slot_base_port = ports.slots;
  settings.root = State().server_folder.empty() ? "." : State().server_folder;
  settings.images = TftpImages{config.tftp_x86_image, config.tftp_x64_image, config.tftp_arm64_image};
  settings.window_setting = globals.windowsize;
  settings.jumbo = globals.jumbo;
  settings.log_level = config.tftp_log_level;
  // Captures only the server index. Each call re-reads the configuration and globals, so images,
  // window size, jumbo and log level changed after start take effect; address, ports and root do
  // not.
  settings.live = [server](TftpSettings& now) {
    DhcpServerConfig c = GetDhcpServer(server).Config();
    NetbootGlobals g = GetNetbootGlobals();
    now.images = TftpImages{c.tftp_x86_image, c.tftp_x64_image, c.tftp_arm64_image};
    now.window_setting = g.windowsize;
    now.jumbo = g.jumbo;
    now.log_level = c.tftp_log_level;
  };

  BootServers& all = Servers();
  std::lock_guard<std::mutex> lock(all.mutex);
  // The earlier pair is stopped under the lock before the new server binds, so its ports are free
  // again.
  StopLocked(all, server);
  auto tftp = std::make_unique<TftpServer>(
      settings, [server](uint32_t ip, const std::string& status) { ReportProgress(server, ip, status); });
  bool started = tftp->Start();
  all.status[server] = tftp->Status();
  // A server that failed to start is dropped, but its socket or bind error text stays for
  // TftpStatus.
  if (started) all.tftp[server] = std::move(tftp);

  // HTTP boot is tried whatever the TFTP result; only the DHCP running flag decides, and an HTTP
  // failure leaves the return value unchanged.
  if (dhcp.running.load() != 1) {
    all.status[server] = "HTTP exiting due to DHCP status";
    WriteLogF(0, "%s: HTTP exiting due to DHCP status\n", config.address.c_str());
  } else {
    auto http = std::make_unique<HttpBootServer>(
        HttpBootSettings{config.address, ports.http_boot, settings.root, settings.images}, MarkApple);
    if (http->Start()) all.http[server] = std::move(http);
  }
  return started ? 1 : 0;
}

void TFTP_StopServers() {
  BootServers& all = Servers();
  std::lock_guard<std::mutex> lock(all.mutex);
  for (int server = 0; server < kMaxDhcpServers; ++server) StopLocked(all, server);
}

std::string TftpStatus(int server) {
  if (server < 0 || server >= kMaxDhcpServers) return {};
  BootServers& all = Servers();
  std::lock_guard<std::mutex> lock(all.mutex);
  if (all.tftp[server]) return all.tftp[server]->Status();
  return all.status[server].empty() ? "TFTP not running" : all.status[server];
}

void RegisterTftp(Parts& parts) {
  GetNetbootHooks().start_tftp_server = [](int server) { TFTP_Start_Server(server); };
  // A stop of the DHCP servers stops their TFTP and HTTP boot servers with them.
  auto set_running = parts.dhcp_set_autostart_and_running;
  // The wrapped entry keeps the DHCP part's own behaviour: turning it off first stops every boot
  // server, and turning it on passes straight through.
  parts.dhcp_set_autostart_and_running = [set_running](bool on) {
    if (!on) TFTP_StopServers();
    set_running(on);
  };
  auto dhcp_start = parts.dhcp_start;
  // Every DHCP start first stops all boot servers, so none is left from before.
  parts.dhcp_start = [dhcp_start] {
    TFTP_StopServers();
    dhcp_start();
  };
  // The cache is cleared only after every server has stopped.
  parts.release_tftp_cache = [] {
    TFTP_StopServers();
    TftpClearCache();
  };
  // Placed first in the service list, ahead of the services already registered.
  parts.services.insert(parts.services.begin(), &ServersService());
}
