/*
 * Each action checks the server index, delegates to that server's pool, then logs, notifies the
 * operator or saves the server's files. PingReservedSystems and RemoveDhcpServer walk every server
 * and rewrite its reservation files.
 */
#include "netboot/pool_actions.h"

#include <cstdio>

#include "foundation/log.h"
#include "foundation/ping.h"
#include "netboot/boot_config.h"
#include "netboot/client_list.h"
#include "netboot/dhcp_server.h"
#include "netboot/reservations.h"
#include "netboot/switch_list.h"
#include "platform/console.h"
#include "platform/fs.h"

bool DHCP_DisablePXE(int server, const MacAddress& mac, int64_t until) {
  if (server < 0 || server >= DhcpServerCount()) return false;
  std::string address;
  // DisablePxe fills address for the log line; false means the MAC holds no entry.
  if (!GetDhcpServer(server).Pool().DisablePxe(mac, until, &address)) return false;
  WriteLogF(1, "PXE access temp. disabled for %s / %s\n", address.c_str(), MacTextColons(mac, false).c_str());
  return true;
}

int MakeUnmanagedSwitch(int server, int entry_index, bool save) {
  if (server < 0 || server >= DhcpServerCount()) return -1;
  std::string error;
  int sw = GetDhcpServer(server).Pool().MakeUnmanagedSwitch(entry_index, &error);
  if (sw < 0) {
    WriteLog(error + "\n", 1);
    GetConsole().Notify("Make Switch", error);
    return -1;
  }
  if (save) {
    SaveSwitchList(server);
    SaveServerReservations(server);
  }
  return sw;
}

void PingReservedSystems(bool ping) {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    // The callback returns true to keep an entry. Without ping every dynamic entry goes; with
    // ping, those with no lease or no answer go.
    GetDhcpServer(i).Pool().ClearReservations([ping](const DhcpClientEntry& e) {
      if (!ping || e.expiry == 0) return false;
      GetConsole().SetStatus(FormatText("Ping %s", e.address_text.c_str()));
      return Talksock_PING(e.address_text, 1) == 1;
    });
    SaveServerReservations(i);
  }
  // The rows are rebuilt from the files just saved.
  ClearClientRows();
  for (int i = 0; i < DhcpServerCount(); ++i) LoadServerReservations(i);
  GetConsole().SetStatus("");
  if (ping) GetConsole().Notify("Ping Reserved Systems", "Reservations List Pinged and Cleared");
}

void RemoveDhcpServer(int index) {
  const int count = DhcpServerCount();
  if (index < 0 || index >= count) return;
  // The target is removed first so the rename can land; a missing source leaves the target gone.
  auto move_file = [](const std::string& from, const std::string& to) {
    ::remove(fs::Resolve(to).c_str());
    if (fs::Exists(from)) ::rename(fs::Resolve(from).c_str(), fs::Resolve(to).c_str());
  };
  ::remove(fs::Resolve(ReservationsPath(index)).c_str());
  ::remove(fs::Resolve(SwitchListPath(index)).c_str());
  // Example: with three servers, removing 0 copies config 1 to 0 and 2 to 1, renames their files
  // down, resets slot 2 and sets the count to 2.
  for (int i = index; i + 1 < count; ++i) {
    GetDhcpServer(i).SetConfig(GetDhcpServer(i + 1).Config());
    move_file(ReservationsPath(i + 1), ReservationsPath(i));
    move_file(SwitchListPath(i + 1), SwitchListPath(i));
  }
  GetDhcpServer(count - 1).SetConfig(DhcpServerConfig());
  SetDhcpServerCount(count - 1);
}
