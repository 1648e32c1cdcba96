// The DHCP server records of this machine: one per configured adapter (at most 10), each
// with its settings, status texts and client table, plus the settings all servers share.
// Other subsystems (client link, TFTP, HTTP boot, monitor) reach the client tables here.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "netboot/dhcp_pool.h"
#include "netboot/dhcp_settings.h"

// Adapter modes set by adapter discovery.
enum : int { kAdapterNoServer = 0, kAdapterDynamicAddress = 1, kAdapterStaticAddress = 2 };

class DhcpServer {
 public:
  explicit DhcpServer(int index) : index_(index) {}
  DhcpServer(const DhcpServer&) = delete;
  DhcpServer& operator=(const DhcpServer&) = delete;

  int Index() const { return index_; }

  DhcpServerConfig Config() const;
  // Replaces the settings (fields derived again) and passes the log level to the pool.
  void SetConfig(const DhcpServerConfig& config);
  void UpdateConfig(const std::function<void(DhcpServerConfig&)>& change);

  std::string AdapterStatus() const;
  void SetAdapterStatus(const std::string& text);  // cut to 63 characters
  std::string DhcpStatus() const;
  void SetDhcpStatus(const std::string& text);     // cut to 63 characters
  std::string InterfaceName() const;
  void SetInterfaceName(const std::string& name);

  DhcpPool& Pool() { return pool_; }
  const DhcpPool& Pool() const { return pool_; }

  std::atomic<int> adapter_mode{kAdapterNoServer};
  std::atomic<int> connected{0};
  std::atomic<int> adapter_index{-1};
  std::atomic<int> running{0};  // 1 while the DHCP part serves; the pool scans skip others
  std::atomic<int> alive{0};

 private:
  const int index_;
  mutable std::mutex mutex_;
  DhcpServerConfig config_;
  std::string adapter_status_;
  std::string dhcp_status_ = "DHCP not running";
  std::string interface_name_;
  DhcpPool pool_;
};

// What all servers share.
struct NetbootGlobals {
  int32_t autostart = kNetbootDisabled;  // global DHCP/TFTP mode
  int32_t vendor_specific_hb = 0;
  int32_t jumbo = 0;
  int32_t windowsize = 0;
  std::string host_name;  // at most 63 characters
  NetbootPorts ports;
};

NetbootGlobals GetNetbootGlobals();
void UpdateNetbootGlobals(const std::function<void(NetbootGlobals&)>& change);

// Server `index` (0 to 9); the records live for the whole process.
DhcpServer& GetDhcpServer(int index);
int DhcpServerCount();
void SetDhcpServerCount(int count);

// The servers-running flag every network-boot thread polls.
std::atomic<bool>& ServersRunning();

// The server and index whose table holds the address text (four octets within a server's
// block); false when none does.
bool FindClientByAddressText(const std::string& text, int& server, int& index);

// Whether the global mode serves DHCP (1 or 2) or TFTP (1 or 3).
bool DhcpEnabled(int mode);
bool TftpEnabled(int mode);
