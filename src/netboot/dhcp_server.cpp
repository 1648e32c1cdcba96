/*
 * Holds the process-wide DHCP server records and the settings they share. Each DhcpServer guards
 * its config and status texts with its own mutex and hands out copies, so callers never hold a
 * reference into locked state. The shared NetbootGlobals sit behind a file-level mutex and are
 * reached the same way. GetDhcpServer builds every record on its first call, and the active server
 * count is an atomic clamped to 0..kMaxDhcpServers.
 */
#include "netboot/dhcp_server.h"

#include <array>
#include <memory>

namespace {

std::mutex globals_mutex;
// Read only as a copy through GetNetbootGlobals and changed only inside UpdateNetbootGlobals, both
// under globals_mutex.
NetbootGlobals globals;
std::atomic<int> server_count{0};

}  // namespace

DhcpServerConfig DhcpServer::Config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

// Fields are derived on a local copy before the lock is taken, so a reader of Config never sees a
// record whose octets and mask disagree with its texts.
void DhcpServer::SetConfig(const DhcpServerConfig& config) {
  DhcpServerConfig c = config;
  DeriveServerFields(c, nullptr);
  pool_.SetLogLevel(c.dhcp_log_level);
  std::lock_guard<std::mutex> lock(mutex_);
  config_ = c;
}

// The change runs on a copy with no lock held, and SetConfig then derives the fields again, so
// `change` only needs to set the texts.
void DhcpServer::UpdateConfig(const std::function<void(DhcpServerConfig&)>& change) {
  DhcpServerConfig c = Config();
  change(c);
  SetConfig(c);
}

std::string DhcpServer::AdapterStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return adapter_status_;
}

void DhcpServer::SetAdapterStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  adapter_status_ = CutText(text, 63);
}

std::string DhcpServer::DhcpStatus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dhcp_status_;
}

void DhcpServer::SetDhcpStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  dhcp_status_ = CutText(text, 63);
}

std::string DhcpServer::InterfaceName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return interface_name_;
}

void DhcpServer::SetInterfaceName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  interface_name_ = name;
}

NetbootGlobals GetNetbootGlobals() {
  std::lock_guard<std::mutex> lock(globals_mutex);
  return globals;
}

void UpdateNetbootGlobals(const std::function<void(NetbootGlobals&)>& change) {
  std::lock_guard<std::mutex> lock(globals_mutex);
  change(globals);
  // The cut runs after every change, so no writer can leave a host name longer than 63 characters.
  globals.host_name = CutText(globals.host_name, 63);
}

DhcpServer& GetDhcpServer(int index) {
  // A function-local static is built once even under concurrent first calls; the records live
  // until exit, so returned references stay valid.
  static std::array<std::unique_ptr<DhcpServer>, kMaxDhcpServers> servers = [] {
    std::array<std::unique_ptr<DhcpServer>, kMaxDhcpServers> s;
    for (int i = 0; i < kMaxDhcpServers; ++i) s[static_cast<size_t>(i)] = std::make_unique<DhcpServer>(i);
    return s;
  }();
  // Out-of-range indexes are clamped, not rejected: -3 gives server 0 and 12 gives server 9.
  if (index < 0) index = 0;
  if (index >= kMaxDhcpServers) index = kMaxDhcpServers - 1;
  return *servers[static_cast<size_t>(index)];
}

int DhcpServerCount() { return server_count.load(); }

void SetDhcpServerCount(int count) {
  // For example, 15 is stored as 10 and -1 is stored as 0.
  server_count.store(count < 0 ? 0 : count > kMaxDhcpServers ? kMaxDhcpServers : count);
}

std::atomic<bool>& ServersRunning() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Servers are searched in index order, and the first table that knows the text wins.
bool FindClientByAddressText(const std::string& text, int& server, int& index) {
  for (int s = 0; s < DhcpServerCount(); ++s) {
    int i = GetDhcpServer(s).Pool().IndexOfAddressText(text);
    if (i >= 0) {
      server = s;
      index = i;
      return true;
    }
  }
  return false;
}

bool DhcpEnabled(int mode) { return mode == kNetbootDhcpTftp || mode == kNetbootDhcpOnly; }
bool TftpEnabled(int mode) { return mode == kNetbootDhcpTftp || mode == kNetbootTftpOnly; }
