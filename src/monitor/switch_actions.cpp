/*
 * Switch actions for the operator. SwitchSummaryLine formats one switch as a fixed-width row;
 * MarkUnmanagedSwitch turns a client that is not connected into an unmanaged switch and tells the
 * operator its new address; SwitchSummary pings each switch of each server, writes the rows to
 * Temp\SwitchSummary.txt and opens it. Errors return the text shown, success returns "".
 */
#include "monitor/slot_actions.h"

#include "foundation/log.h"
#include "foundation/ping.h"
#include "monitor/monitor.h"
#include "netboot/dhcp_server.h"
#include "netboot/pool_actions.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr const char* kSummaryPath = "Temp\\SwitchSummary.txt";

}  // namespace

std::string SwitchSummaryLine(const SwitchRecord& sw, const Ipv4Octets& server, bool up) {
  // A switch with no mmib name is unmanaged; its range shows only the server's first two octets
  // followed by x.x.
  const bool unmanaged = sw.mmib.empty();
  std::string mmib = sw.mmib;
  // A trailing ".mmib" in any letter case is cut for display, so "core24.MMIB" shows as "core24".
  if (mmib.size() >= 5 && fs::EqualsIgnoreCase(mmib.substr(mmib.size() - 5), ".mmib")) mmib.resize(mmib.size() - 5);
  std::string range;
  if (unmanaged) {
    range = FormatText("%d.%d.x.x", server[0], server[1]);
  } else {
    const Ipv4Octets first = DhcpPool::AddressOfIndex(server, sw.first_client_index);
    // The range covers client_ports addresses from first_client_index, at least one: first index
    // 10 with 24 ports ends at index 33.
    const Ipv4Octets last = DhcpPool::AddressOfIndex(server, sw.first_client_index + std::max(sw.client_ports, 1) - 1);
    range = FormatText("%d.%d.%d.%d-%d.%d.%d.%d", first[0], first[1], first[2], first[3], last[0], last[1], last[2],
                       last[3]);
  }
  const MacAddress& m = sw.mac;
  return FormatText("%-6s %-14s %02X:%02X:%02X:%02X:%02X:%02X    %-26s %-28s %s\n",
                    up ? "UP" : "DOWN", sw.ip_text.c_str(), m[0], m[1], m[2], m[3], m[4],
                    m[5], unmanaged ? "Unmanaged" : mmib.c_str(),
                    unmanaged ? "Unknown switch model" : sw.model.c_str(), range.c_str());
}

std::string MarkUnmanagedSwitch(const std::string& ip) {
  int server = -1, index = -1;
  DhcpClientEntry e;
  if (!FindClientByAddressText(ip, server, index) || !GetDhcpServer(server).Pool().CopyEntry(index, e)) {
    return "No client has the address " + ip;
  }
  // A connected client is refused; only idle or PXE entries are converted, and other states just
  // recompute the monitor and return "".
  if (e.state == kEntryLinkRunning || e.state == kEntryLinkReporting) return "The client is connected";
  if (e.state == kEntryIdle || e.state == kEntryPxe) {
    const int sw = MakeUnmanagedSwitch(server, index, true);
    if (sw < 0) return "The client could not be made a switch";
    GetDhcpServer(server).Pool().UpdateEntry(index, [](DhcpClientEntry& entry) {
      entry.changed = 1;
      entry.progress.clear();
    });
    const SwitchPlan plan = GetDhcpServer(server).Pool().GetSwitchPlan();
    // The new address is looked up in the freshly read plan by the index MakeUnmanagedSwitch
    // returned; an index past the plan leaves the address in the notice empty.
    const std::string address = sw < static_cast<int>(plan.switches.size()) ? plan.switches[sw].ip_text : "";
    const std::string text = FormatText("Switch will be moved to IP Address %s at next renewal\r\n", address.c_str());
    WriteLog(text, 1);
    GetConsole().Notify("Unmanaged Switch", text);
  }
  GetMonitor().RecomputeAll();
  return "";
}

std::string SwitchSummary() {
  if (DhcpServerCount() == 0) {
    GetConsole().Notify("Not configured", "No configured ZPX DHCP/TFTP servers on this system!");
    return "No configured ZPX DHCP/TFTP servers on this system!";
  }
  std::string text;
  for (int i = 0; i < DhcpServerCount(); ++i) {
    const DhcpServer& server = GetDhcpServer(i);
    const DhcpServerConfig config = server.Config();
    text += FormatText("\nNetwork Port %s (MAC %s)\n", config.address.c_str(), config.mac.c_str());
    text += std::string(70, '-') + "\n";
    const SwitchPlan plan = server.Pool().GetSwitchPlan();
    if (plan.switches.empty()) text += "No Switches defined for this Server Port\n";
    for (const SwitchRecord& sw : plan.switches) {
      // A switch counts as UP only when Talksock_PING returns exactly 1.
      text += SwitchSummaryLine(sw, config.octets, Talksock_PING(sw.ip_text, 0) == 1);
    }
  }
  fs::CreateDirectories("Temp");
  if (!fs::SaveText(kSummaryPath, text)) {
    GetConsole().Notify("File Error", "Can not create Temp/SwitchSummary.txt");
    return "Can not create Temp/SwitchSummary.txt";
  }
  GetConsole().OpenDocument(fs::Resolve(kSummaryPath));
  return "";
}
