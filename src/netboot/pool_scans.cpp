/*
 * Two background loops keep the client tables current while the servers run. The first returns
 * expired leases to the pool and saves changed reservations. The second pings PXE or
 * link-reporting clients that have gone silent and sets to idle those that do not answer. One loop
 * waits 1000 between passes and the other 10000, and both passes end with MonitorChangeScan.
 */
#include "netboot/pool_scans.h"

#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/ping.h"
#include "netboot/dhcp_reply.h"
#include "netboot/dhcp_server.h"
#include "netboot/netboot_hooks.h"
#include "netboot/reservation_saves.h"
#include "netboot/wait.h"
#include "platform/clock.h"

namespace {

// An entry is pinged only when its last contact is older than this.
constexpr int64_t kSilenceGrace = 60;

}  // namespace

void DHCP_Find_Next_Free_Slot_pass() {
  const int64_t now = DateNow();
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpServer& s = GetDhcpServer(i);
    if (s.running.load() != 1) continue;
    for (const std::string& address : s.Pool().ScanNextFree(now)) {
      DhcpLog(s, 1, FormatText("Lease for %s has expired and returned to the pool\n", address.c_str()));
    }
    SaveChangedReservations(i, false);
  }
  MonitorChangeScan();
}

void DHCP_PingSilent_pass() {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    DhcpPool& pool = GetDhcpServer(i).Pool();
    const int first = pool.FirstDynamicIndex();
    // Works on a copy so pinging does not touch the live table; changes go back through
    // UpdateEntry by index.
    std::vector<DhcpClientEntry> entries = pool.CopyEntries();
    for (int k = first; k < static_cast<int>(entries.size()); ++k) {
      const DhcpClientEntry& e = entries[static_cast<size_t>(k)];
      if (e.state != kEntryPxe && e.state != kEntryLinkReporting) continue;
      if (e.last_contact == 0 || DateNow() - e.last_contact <= kSilenceGrace) continue;
      // Only a result of 0 idles the entry; other results leave it as it is.
      if (Talksock_PING(e.address_text, 1) == 0) {
        const int64_t contact = e.last_contact;
        pool.UpdateEntry(k, [contact](DhcpClientEntry& now) {
          if (now.last_contact != contact) return;  // the client spoke meanwhile
          now.state = kEntryIdle;
          now.changed = 1;
        });
      }
    }
  }
  MonitorChangeScan();
}

void DHCP_Find_Next_Free_Slot_thread(const std::atomic<bool>& stop) {
  WriteLogF(1, "Starting DHCP_Find_Next_Free_Slot_thread() %d servers\n", DhcpServerCount());
  while (!stop.load() && DhcpServerCount() == 0) NetbootWait(1000, stop);
  if (stop.load()) return;
  WriteLogF(1, "DHCP_Find_Next_Free_Slot_thread waiting on %d servers configured\n", DhcpServerCount());
  WriteLog("DHCP_Find_Next_Free_Slot_thread ready\n", 1);
  while (NetbootWait(1000, stop)) {
    if (ServersRunning().load()) DHCP_Find_Next_Free_Slot_pass();
  }
}

void DHCP_PingSilent_thread(const std::atomic<bool>& stop) {
  while (NetbootWait(10000, stop)) {
    if (ServersRunning().load()) DHCP_PingSilent_pass();
  }
}
