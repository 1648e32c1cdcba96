/*
 * Links each configured DHCP server to the local adapter whose IPv4 text equals the server's
 * Address, storing that adapter's index, name, static or dynamic mode and link flag in the
 * server's atomics. The enumeration can be replaced through SetAdapterSource, and the list from
 * the last successful logged scan is kept under scan_mutex for LastAdapterScan.
 */
#include "netboot/adapter_scan.h"

#include <atomic>
#include <mutex>

#include "foundation/log.h"
#include "netboot/dhcp_server.h"

namespace {

std::mutex scan_mutex;
std::vector<NetAdapter> last_scan;
std::function<bool(std::vector<NetAdapter>&)> adapter_source;

bool Enumerate(std::vector<NetAdapter>& out) {
  std::function<bool(std::vector<NetAdapter>&)> source;
  {
    std::lock_guard<std::mutex> lock(scan_mutex);
    // The source is copied under the lock and called outside it, so a slow source does not block
    // SetAdapterSource or LastAdapterScan.
    source = adapter_source;
  }
  return source ? source(out) : EnumerateAdapters(out);
}

void MatchServers(const std::vector<NetAdapter>& adapters) {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    const std::string address = s.Config().address;
    int mode = kAdapterNoServer;
    for (size_t a = 0; a < adapters.size(); ++a) {
      const NetAdapter& n = adapters[a];
      // A server with no Address matches nothing and gets kAdapterNoServer; if two adapters carry
      // the same address, the later one wins.
      if (address.empty() || n.ipv4 != address) continue;
      s.adapter_index.store(static_cast<int>(a));
      s.SetInterfaceName(n.name);
      mode = n.dhcp_state == kAdapterStatic ? kAdapterStaticAddress : kAdapterDynamicAddress;
      s.connected.store(n.link_up);
    }
    s.adapter_mode.store(mode);
  }
}

}  // namespace

std::vector<NetAdapter> ScanNetworkAdapters() {
  std::vector<NetAdapter> adapters;
  // On failure nothing is matched or stored, and the previous list is returned.
  if (!Enumerate(adapters)) return LastAdapterScan();  // servers keep their adapter state
  for (size_t i = 0; i < adapters.size(); ++i) {
    const NetAdapter& n = adapters[i];
    const int k = static_cast<int>(i);
    WriteLogF(0, "Net_Adapter[%d].name = %s\n", k, n.name.c_str());
    WriteLogF(0, "    ipv4 enabled = %d\n", n.ipv4 != "0.0.0.0" ? 1 : 0);
    WriteLogF(0, "Net_Adapter[%d].ipv4 = %s\n", k, n.ipv4.c_str());
    WriteLogF(0, "Net_Adapter[%d].connection = %s\n", k, n.connection.c_str());
  }
  WriteLogF(0, "DHCP_ServerCount = %d\n", DhcpServerCount());
  MatchServers(adapters);
  std::lock_guard<std::mutex> lock(scan_mutex);
  last_scan = adapters;
  return adapters;
}

bool DHCP_Test_Connection() {
  static std::atomic<bool> busy{false};
  // exchange sets busy and returns its old value, so a caller arriving during a run gets false
  // without enumerating.
  if (busy.exchange(true)) return false;
  std::vector<NetAdapter> adapters;
  bool ok = Enumerate(adapters);
  if (ok) MatchServers(adapters);
  busy.store(false);
  return ok;
}

std::vector<NetAdapter> LastAdapterScan() {
  std::lock_guard<std::mutex> lock(scan_mutex);
  return last_scan;
}

void SetAdapterSource(std::function<bool(std::vector<NetAdapter>&)> source) {
  std::lock_guard<std::mutex> lock(scan_mutex);
  adapter_source = std::move(source);
}
