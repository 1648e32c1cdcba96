/*
 * Loads and saves the netboot settings: the DHCP server list and globals in kDhcpIniPath, each
 * server's switch list and address pool, its reservations, and a boot steps file in the override
 * folder. Loading fills each server slot up to kMaxDhcpServers and resets its adapter state, which
 * the next adapter scan sets again; a non-empty switch list writes its first dynamic address back
 * into the ini.
 */
#include "netboot/boot_config.h"

#include <unistd.h>

#include <cstdio>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/reservations.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

std::string HostName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps a terminating zero even for a truncated name; the
  // result is then cut to 63 characters.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return CutText(name, 63);
}

std::string ReservationExpiryText(int64_t expiry, int64_t now) {
  // A reservation already past shows "Expired"; otherwise month/day/year with a two-digit year
  // from tm_year % 100, then hours and minutes.
  if (expiry < now) return "Expired";
  std::tm t = LocalTime(static_cast<std::time_t>(expiry));
  return FormatText("%02d/%02d/%02d  %02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour, t.tm_min);
}

}  // namespace

void LoadDhcpIni() {
  const std::string& override_folder = State().override_folder;
  if (!override_folder.empty()) ::remove(fs::Resolve(override_folder + "\\config\\inetcfg.ini").c_str());
  std::vector<std::string> notes;
  // A missing ini parses as empty text; each parser note is logged on its own line.
  DhcpIni ini = ParseDhcpIni(LoadSettingsText(kDhcpIniPath).value_or(std::string()), &notes);
  for (const std::string& note : notes) WriteLog(note, 1);
  for (int i = 0; i < kMaxDhcpServers; ++i) {
    DhcpServer& s = GetDhcpServer(i);
    // Slots past the parsed servers get a default config, so no earlier server's config survives
    // beyond the count.
    s.SetConfig(i < static_cast<int>(ini.servers.size()) ? ini.servers[static_cast<size_t>(i)] : DhcpServerConfig());
    s.adapter_mode.store(kAdapterNoServer);
    s.connected.store(0);
    s.adapter_index.store(-1);
  }
  SetDhcpServerCount(static_cast<int>(ini.servers.size()));
  UpdateNetbootGlobals([&ini](NetbootGlobals& g) {
    g.autostart = ini.autostart;
    g.vendor_specific_hb = ini.vendor_specific_hb;
    g.jumbo = ini.jumbo;
    g.windowsize = ini.windowsize;
    g.host_name = HostName();
    g.ports = LoadNetbootPorts();
  });
}

bool SaveDhcpIni() {
  DhcpIni ini;
  NetbootGlobals g = GetNetbootGlobals();
  ini.autostart = g.autostart;
  ini.vendor_specific_hb = g.vendor_specific_hb;
  ini.jumbo = g.jumbo;
  ini.windowsize = g.windowsize;
  // Only the first DhcpServerCount servers are saved.
  for (int i = 0; i < DhcpServerCount(); ++i) ini.servers.push_back(GetDhcpServer(i).Config());
  fs::CreateDirectories("config");
  if (!fs::SaveText(kDhcpIniPath, FormatDhcpIni(ini))) {
    WriteLogF(0, "Could not write %s\n", kDhcpIniPath);
    return false;
  }
  return true;
}

void LoadSwitchList(int server) {
  DhcpServer& s = GetDhcpServer(server);
  const DhcpServerConfig cfg = s.Config();
  const std::string text = LoadSettingsText(SwitchListPath(server)).value_or(std::string());
  std::vector<std::string> notes;
  SwitchPlan plan = ParseSwitchList(text, cfg.subnet_size, &notes);
  for (const std::string& note : notes) WriteLog(note, 1);
  s.Pool().SetSwitchPlan(plan);
  // An empty or missing switch list leaves the config and ini untouched; otherwise the lower bound
  // becomes the first three octets plus the plan's first dynamic index, so octets a.b.c and index
  // 50 give a.b.c.50, and the ini is rewritten.
  if (text.empty()) return;
  s.UpdateConfig([&plan](DhcpServerConfig& c) {
    c.lower = FormatText("%d.%d.%d.%d", c.octets[0], c.octets[1], c.octets[2], plan.first_dynamic_index);
  });
  SaveDhcpIni();
}

bool SaveSwitchList(int server) {
  DhcpServer& s = GetDhcpServer(server);
  fs::CreateDirectories("config");
  return fs::SaveText(SwitchListPath(server), FormatSwitchList(s.Pool().GetSwitchPlan(), s.Config().octets));
}

void DHCP_BuildClientTable(int server) {
  DhcpServer& s = GetDhcpServer(server);
  const DhcpServerConfig cfg = s.Config();
  // Building the pool computes its bounds, which are copied back so the config shows them.
  s.Pool().Build(cfg.octets, cfg.subnet_size);
  const std::string lower = s.Pool().LowerText();
  const std::string upper = s.Pool().UpperText();
  s.UpdateConfig([&](DhcpServerConfig& c) {
    c.lower = lower;
    c.upper = upper;
  });
}

int LoadServerReservations(int server) {
  DhcpPool& pool = GetDhcpServer(server).Pool();
  const int64_t now = DateNow();
  std::vector<Reservation> stored = ParseReservations(ReadReservationsFile(server), pool.SubnetSize());
  // The pool keeps the stored reservations it accepts at the current time; each kept one is listed
  // with its expiry text, and an unparsable address becomes zero octets.
  std::vector<Reservation> kept = pool.ApplyReservations(stored, now);
  for (const Reservation& r : kept) {
    AddIPEntry(server, r.index, -1, Ipv4Value(ParseIpv4(r.address_text).value_or(Ipv4Octets{})), r.address_text,
               MacTextColons(r.mac, false), ReservationExpiryText(r.expiry, now), "Loaded from File");
  }
  return static_cast<int>(kept.size());
}

bool SaveServerReservations(int server) {
  DhcpPool& pool = GetDhcpServer(server).Pool();
  return WriteReservationsFile(server, FormatReservations(pool.SubnetSize(), pool.ReservationsToSave(DateNow())));
}

bool WriteBootSteps(bool driver_injection, bool imaging_injection) {
  const std::string& folder = State().override_folder;
  // Each flag is written inverted as a SKIP value: injection on gives SKIP_DRIVER_INJECTION = 0.
  if (folder.empty()) return false;
  std::string text = "\n[STEPS]\n";
  text += driver_injection ? "SKIP_DRIVER_INJECTION   = 0\n" : "SKIP_DRIVER_INJECTION   = 1\n";
  text += imaging_injection ? "SKIP_IMAGING_INJECTION   = 0\n" : "SKIP_IMAGING_INJECTION   = 1\n";
  fs::CreateDirectories(folder + "\\config");
  return fs::SaveText(folder + "\\config\\bootcfg.ini", text);
}
