/*
 * Backs the console's network-boot panel: it turns the last adapter scan, the DHCP server table
 * and the global settings into display rows, and applies the operator's edits. Each setter, apart
 * from SetBootSteps, checks its input, writes through UpdateConfig or UpdateNetbootGlobals and
 * then saves via SaveAfterEdit. Longer jobs, such as applying adapter settings and pinging
 * reserved systems, run one at a time on a single background worker. A separate static worker
 * polls the client rows so the panel is told to redraw when they change.
 */
#include "netboot/netboot_panel.h"

#include <memory>
#include <mutex>

#include "foundation/log.h"
#include "foundation/product_state.h"
#include "netboot/adapter_scan.h"
#include "netboot/boot_config.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/network_setup.h"
#include "netboot/pool_actions.h"
#include "netboot/wait.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// Indexed by log level 0 to 2; other levels are shown as the first name.
const char* const kLogLevelNames[] = {"Quiet Logs", "Some Information", "Detailed Information"};

// Valid indices run from 0 up to the current server count, which can change as UpdateAdapter adds
// or removes servers.
bool ValidServer(int server) { return server >= 0 && server < DhcpServerCount(); }

std::string Setting(const std::string& label, const std::string& value) {
  // The label is padded to 35 columns so the values line up.
  return FormatText("%-35s %s", label.c_str(), value.c_str());
}

std::string ShortDescription(const std::string& d) {
  // Longer text keeps 18 leading and 16 trailing characters around "...", so the result is always
  // 37 characters, which fits the 41-column field in AdapterRows.
  if (d.size() <= 37) return d;
  return d.substr(0, 18) + "..." + d.substr(d.size() - 16);
}

// One background job at a time (the automatic IP configuration, the reservations ping).
std::mutex background_mutex;
std::unique_ptr<WorkerThread> background;

// A job asked for while another runs is dropped, and the user is told, rather than queued.
void RunInBackground(std::function<void()> job) {
  std::unique_ptr<WorkerThread> ended;
  {
    std::lock_guard<std::mutex> lock(background_mutex);
    // A finished worker is moved out so it can be replaced; a running one is left alone.
    if (!background || !background->Running()) {
      ended = std::move(background);
      background = std::make_unique<WorkerThread>([job = std::move(job)](const std::atomic<bool>&) { job(); });
      background->Start();
      return;  // the ended job's thread is joined once the lock is released
    }
  }
  GetConsole().Notify("Busy", "The previous network task is still running");
}

void SaveAfterEdit() { SaveDhcpIni(); }

}  // namespace

// Kind is "Static" for a static adapter, otherwise "DHCP" with link and "Dynamic" without. Use is
// set by the last server whose address matches the adapter, and is left empty when none matches.
std::vector<NetbootAdapterView> NetbootPanel::AdapterViews() const {
  std::vector<NetbootAdapterView> views;
  for (const NetAdapter& a : LastAdapterScan()) {
    NetbootAdapterView v{ShortDescription(a.description),
                         a.dhcp_state == kAdapterStatic ? "Static" : a.link_up ? "DHCP" : "Dynamic", a.ipv4, ""};
    for (int i = 0; i < DhcpServerCount(); ++i) {
      DhcpServerConfig c = GetDhcpServer(i).Config();
      if (c.address == a.ipv4) v.use = c.autostart ? "Active" : "Inactive";
    }
    views.push_back(std::move(v));
  }
  return views;
}

std::vector<std::string> NetbootPanel::AdapterRows() const {
  std::vector<std::string> rows;
  for (const NetbootAdapterView& v : AdapterViews()) {
    rows.push_back(FormatText("%-41s %-10s %-15s %s", v.description.c_str(), v.kind.c_str(), v.address.c_str(),
                              v.use.c_str()));
  }
  return rows;
}

std::string NetbootPanel::SuggestedAddress(int adapter) const {
  std::vector<NetAdapter> adapters = LastAdapterScan();
  if (adapter >= 0 && adapter < static_cast<int>(adapters.size())) {
    for (int i = 0; i < DhcpServerCount(); ++i) {
      DhcpServerConfig c = GetDhcpServer(i).Config();
      if (!c.address.empty() && c.address == adapters[static_cast<size_t>(adapter)].ipv4) return c.address;
    }
  }
  std::string base = "10.100";
  if (DhcpServerCount() > 0) {
    if (auto o = ParseIpv4(GetDhcpServer(0).Config().address)) base = FormatText("%d.%d", (*o)[0], (*o)[1]);
  }
  for (int n = 1; n < 255; ++n) {
    const std::string block = FormatText("%s.%d.", base.c_str(), n);
    bool used = false;
    for (int i = 0; i < DhcpServerCount(); ++i) {
      if (GetDhcpServer(i).Config().address.rfind(block, 0) == 0) used = true;
    }
    if (!used) return FormatText("%s.%d.2", base.c_str(), n);
  }
  // Reached only when all of n = 1 to 254 are in use.
  return base + ".1.2";
}

bool NetbootPanel::UpdateAdapter(int adapter, AdapterChoice choice, const std::string& address) {
  // The scan is copied, so the edits go only to the list handed to AutoConfigureIP, not to the
  // stored scan.
  std::vector<NetAdapter> adapters = LastAdapterScan();
  if (adapter < 0 || adapter >= static_cast<int>(adapters.size())) return false;
  NetAdapter& a = adapters[static_cast<size_t>(adapter)];
  const std::string old_address = a.ipv4;
  a.selected_for_change = 1;
  if (choice == AdapterChoice::kDynamicNoServers) {
    a.dhcp_state = kAdapterDhcp;
    a.ipv4 = "0.0.0.0";
    a.status_wanted = 0;
  } else {
    // A bad address fails here, before any server or file changes.
    if (!ParseIpv4(address)) return false;
    a.dhcp_state = kAdapterStatic;
    a.ipv4 = address;
    a.status_wanted = choice == AdapterChoice::kActive ? 1 : 0;
  }
  bool served = false;
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    const std::string server_address = s.Config().address;
    // A server matches when it sits on the adapter's old address or on the address it is being
    // given.
    if (server_address != old_address && server_address != a.ipv4) continue;
    // Going dynamic removes the first matching server and stops, so any later match keeps its
    // settings.
    if (choice == AdapterChoice::kDynamicNoServers) {
      RemoveDhcpServer(i);
      break;
    }
    served = true;
    s.UpdateConfig([&](DhcpServerConfig& c) {
      c.address = a.ipv4;
      // A static adapter with no servers keeps its server entry, but with autostart off.
      c.autostart = choice == AdapterChoice::kStaticNoServers ? 0 : a.status_wanted;
    });
  }
  // A new server is added only for an active or inactive choice when no existing server matched
  // and the table has room; when full, the adapter changes but no server is added.
  if (!served && choice != AdapterChoice::kDynamicNoServers && choice != AdapterChoice::kStaticNoServers &&
      DhcpServerCount() < kMaxDhcpServers) {
    const int n = DhcpServerCount();
    // The address was checked above, since only non-dynamic choices reach this line.
    const Ipv4Octets o = *ParseIpv4(a.ipv4);
    DhcpServerConfig c;
    c.address = a.ipv4;
    c.lower = FormatText("%d.%d.%d.10", o[0], o[1], o[2]);
    c.upper = FormatText("%d.%d.%d.254", o[0], o[1], o[2]);
    c.subnet_size = 255;
    c.autostart = a.status_wanted;
    c.legacy_image = 1;
    c.tftp_x86_cache = 2;
    c.tftp_x64_cache = 2;
    GetDhcpServer(n).SetConfig(c);
    SetDhcpServerCount(n + 1);
  }
  SaveAfterEdit();
  // True means the settings were saved; the network change itself runs later, and is skipped with
  // a notice if a previous job is still running.
  RunInBackground([adapters] { AutoConfigureIP(adapters); });
  return true;
}

bool NetbootPanel::BackgroundRunning() const {
  std::lock_guard<std::mutex> lock(background_mutex);
  return background && background->Running();
}

std::vector<NetbootServerView> NetbootPanel::Servers() const {
  std::vector<NetbootServerView> out;
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    DhcpServerConfig c = s.Config();
    out.push_back({i, c.address, s.AdapterStatus(), s.DhcpStatus(), s.adapter_mode.load(), s.connected.load(),
                   s.running.load(), c.autostart});
  }
  return out;
}

std::vector<NetbootSettingRow> NetbootPanel::SettingRows(int server) const {
  std::vector<NetbootSettingRow> rows;
  if (!ValidServer(server)) return rows;
  DhcpServer& s = GetDhcpServer(server);
  const DhcpServerConfig c = s.Config();
  const NetbootGlobals g = GetNetbootGlobals();
  auto add = [&rows](const std::string& label, const std::string& value) {
    rows.push_back({label, value, Setting(label, value)});
  };
  // The managed range is present only when the switch plan has client ports: reserved_base is its
  // first index, and the last one is reserved_base plus total_client_ports minus one.
  const SwitchPlan plan = s.Pool().GetSwitchPlan();
  if (plan.total_client_ports > 0) {
    add("DHCP Managed Range",
        Ipv4Text(DhcpPool::AddressOfIndex(c.octets, plan.reserved_base)) + " -> " +
            Ipv4Text(DhcpPool::AddressOfIndex(c.octets, plan.reserved_base + plan.total_client_ports - 1)));
  } else {
    add("DHCP Managed Range", "N/A");
  }
  add("DHCP Unmanaged Range", c.lower + " -> " + c.upper);
  // A gateway whose first octet is 0 counts as unset and is shown empty.
  add("Gateway", c.gateway[0] != 0 ? Ipv4Text(c.gateway) : std::string());
  auto level = [](int v) { return std::string(kLogLevelNames[v >= 0 && v <= 2 ? v : 0]); };
  add("DHCP Log Level", level(c.dhcp_log_level));
  add("TFTP Log Level", level(c.tftp_log_level));
  add("EFI x86 Image", c.tftp_x86_image);
  add("EFI x64 Image", c.tftp_x64_image);
  add("EFI arm64 Image", c.tftp_arm64_image);
  // 0 shows as the default of 16; a jumbo value of 4 shows as "4000 bytes".
  add("TFTP Windowsize", g.windowsize == 0 ? "Default Size (16)" : FormatText("%d", g.windowsize));
  add("TFTP Packet Size (Experimental)", g.jumbo == 0 ? "Default Size" : FormatText("%d000 bytes", g.jumbo));
  return rows;
}

std::string NetbootPanel::AutoconfigureHint() const {
  // The hint is shown only while no server exists.
  if (DhcpServerCount() > 0) return {};
  return "DHCP/TFTP do not appear to have been configured.\r\n\r\nOK to Autoconfigure.   Select a hardware port and "
         "change to Active.";
}

int NetbootPanel::GlobalMode() const { return GetNetbootGlobals().autostart; }

std::string NetbootPanel::GlobalModeName(int mode) {
  switch (mode) {
    case kNetbootDhcpTftp: return "Enable DHCP/TFTP";
    case kNetbootDhcpOnly: return "Enable DHCP only";
    case kNetbootTftpOnly: return "Enable TFTP only";
    default: return "Disable DHCP/TFTP";
  }
}

void NetbootPanel::SetGlobalMode(int mode) {
  // This relies on the modes from kNetbootDisabled to kNetbootTftpOnly being contiguous; anything
  // outside them is ignored without saving.
  if (mode < kNetbootDisabled || mode > kNetbootTftpOnly) return;
  UpdateNetbootGlobals([mode](NetbootGlobals& g) { g.autostart = mode; });
  SaveAfterEdit();
}

bool NetbootPanel::SetRange(int server, const std::string& lower, const std::string& upper) {
  if (!ValidServer(server)) return false;
  DhcpServer& s = GetDhcpServer(server);
  const DhcpServerConfig c = s.Config();
  auto up = ParseIpv4(upper);
  if (!up || !ParseIpv4(lower) || !ParseIpv4(c.address)) return false;
  int size = (*up)[2] < c.octets[2] ? 0 : ((*up)[2] - c.octets[2]) * 255 + (*up)[3] + 1;
  if (size < 1 || size > DhcpPool::MaxSubnetSize(c.octets)) return false;
  if (size > 255 &&
      GetConsole().Ask("Unsupported Network Configuration",
                       "Subnet sizes in excess of 255 are not yet fully supported.  Are you sure you want to do this?",
                       Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return false;
  }
  s.UpdateConfig([&](DhcpServerConfig& cfg) {
    cfg.lower = lower;
    cfg.upper = upper;
    cfg.subnet_size = size;
  });
  // The table is laid out anew; the leases it held come back from the reservations.
  SaveServerReservations(server);
  DHCP_BuildClientTable(server);
  LoadServerReservations(server);
  SaveAfterEdit();
  return true;
}

bool NetbootPanel::SetGateway(int server, const std::string& gateway) {
  // An empty gateway is accepted and clears it.
  if (!ValidServer(server) || (!gateway.empty() && !ParseIpv4(gateway))) return false;
  GetDhcpServer(server).UpdateConfig([&](DhcpServerConfig& c) { c.gateway_text = gateway; });
  SaveAfterEdit();
  return true;
}

bool NetbootPanel::SetDhcpLogLevel(int server, int level) {
  if (!ValidServer(server) || level < 0 || level > 2) return false;
  GetDhcpServer(server).UpdateConfig([level](DhcpServerConfig& c) { c.dhcp_log_level = level; });
  SaveAfterEdit();
  return true;
}

bool NetbootPanel::SetTftpLogLevel(int server, int level) {
  if (!ValidServer(server) || level < 0 || level > 2) return false;
  GetDhcpServer(server).UpdateConfig([level](DhcpServerConfig& c) { c.tftp_log_level = level; });
  SaveAfterEdit();
  return true;
}

std::vector<std::string> NetbootPanel::ImageChoices(int arch) const {
  // Indexed by `arch`: 0 x86, 1 x64, 2 arm64, the same numbering SetImage uses.
  static const char* const kFolders[] = {"TFTP/x86/sources", "TFTP/x64/sources", "TFTP/arm64/sources"};
  std::vector<std::string> out;
  if (arch < 0 || arch > 2) return out;
  for (const std::string& name : fs::ListSorted(kFolders[arch])) {
    // The length check drops a name that is just ".wim"; the extension is matched in any case.
    if (name.size() > 4 && fs::EqualsIgnoreCase(name.substr(name.size() - 4), ".wim")) out.push_back(name);
  }
  return out;
}

bool NetbootPanel::SetImage(int server, int arch, const std::string& name) {
  // Names longer than 63 characters are refused before any change.
  if (!ValidServer(server) || arch < 0 || arch > 2 || name.empty() || name.size() > 63) return false;
  GetDhcpServer(server).UpdateConfig([&](DhcpServerConfig& c) {
    (arch == 0 ? c.tftp_x86_image : arch == 1 ? c.tftp_x64_image : c.tftp_arm64_image) = name;
  });
  SaveAfterEdit();
  return true;
}

bool NetbootPanel::SetWindowsize(int value) {
  // Only these window sizes are accepted, 0 standing for the default.
  if (value != 0 && value != 1 && value != 4 && value != 8) return false;
  UpdateNetbootGlobals([value](NetbootGlobals& g) { g.windowsize = value; });
  SaveAfterEdit();
  return true;
}

bool NetbootPanel::SetJumbo(int value) {
  if (value != 0 && value != 4 && value != 8) return false;
  UpdateNetbootGlobals([value](NetbootGlobals& g) { g.jumbo = value; });
  SaveAfterEdit();
  return true;
}

std::string NetbootPanel::ClientCaption() const { return ClientListCaption(ClientRows().size()); }

std::string NetbootPanel::ClientHeading() const { return ClientListHeading(); }

std::vector<std::string> NetbootPanel::ClientLines(int server) const {
  std::vector<std::string> lines;
  for (const ClientRow& r : ClientTableRows(server)) lines.push_back(ClientListLine(r));
  return lines;
}

std::vector<ClientRow> NetbootPanel::ClientTableRows(int server) const {
  if (!ValidServer(server)) return {};
  return VisibleClientRows(ClientRows(), GetDhcpServer(server).Config().address);
}

void NetbootPanel::PingReservedSystemsAsk() {
  bool ping = false;
  // Outside PXE mode no question is asked and the job runs without pinging; Cancel runs nothing,
  // and No runs it without pings.
  if (Product().active_server.load() == kModePxe) {
    Answer a = GetConsole().Ask("Ping Reserved Systems",
                                "Test Ping to each device before clearing it?  This could take a signifigant amount of "
                                "time so you'll be notified when it's complete.",
                                Buttons::kYesNoCancel, Answer::kCancel);
    if (a == Answer::kCancel) return;
    ping = a == Answer::kYes;
  }
  RunInBackground([ping] { PingReservedSystems(ping); });
}

void NetbootPanel::NetworkPortsReport() { ::NetworkPortsReport(); }

bool NetbootPanel::SetBootSteps(bool driver_injection, bool imaging_injection) {
  return WriteBootSteps(driver_injection, imaging_injection);
}

Service& ClientListRefresher() {
  // A function-local static, so every call returns the same worker.
  static WorkerThread refresher([](const std::atomic<bool>& stop) {
    int idle = 0;
    // It wakes every 800 ms until NetbootWait returns false on stop.
    while (NetbootWait(800, stop)) {
      // After 40 quiet passes, about 32 seconds, it marks the rows changed itself, so the panel is
      // redrawn even when nothing reported a change.
      if (++idle >= 40) MarkClientRowsChanged();
      if (TakeClientRowsChanged()) {
        idle = 0;
        GetConsole().PanelChanged("server");
      }
    }
  });
  return refresher;
}
