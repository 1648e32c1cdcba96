/*
 * Keeps one process-wide set of network-boot counters and registers the families that read them
 * for /metrics. DHCP families give one sample per configured server, labelled server="1" and up,
 * by reading a chosen counter through PerServer; the lease gauge instead counts occupied client
 * entries from a copy of each pool at read time. TFTP families read the shared TFTP counters, and
 * HTTP-boot answers are counted per status in the order of kHttpBootStatuses.
 */
#include "netboot/netboot_metrics.h"

#include <string>

#include "netboot/dhcp_server.h"

namespace {

// Static storage, so the counter references captured by the collectors below remain valid for the
// whole program.
NetbootMetrics netboot_metrics;

using Samples = std::vector<metrics::Sample>;

// Index 0 gives the label server="1".
std::string ServerLabel(int index) { return "server=\"" + std::to_string(index + 1) + "\""; }

// One sample per configured server of what `value` reads from its counters.
metrics::Family PerServer(std::string name, std::string type, std::string help,
                          uint64_t (*value)(const DhcpServerMetrics&)) {
  // The collector runs on each read, so a server added later shows up without registering again.
  return {std::move(name), std::move(type), std::move(help), [value](Samples& out) {
            for (int i = 0; i < DhcpServerCount(); ++i) {
              // A captureless lambda converts to the function pointer, which is how each family
              // picks its counter.
              out.push_back({ServerLabel(i), static_cast<double>(value(netboot_metrics.dhcp[static_cast<size_t>(i)]))});
            }
          }};
}

// Entries holding an address: assigned to a MAC, whether on hold or leased; free and
// declined entries hold none.
void CollectLeases(Samples& out) {
  for (int i = 0; i < DhcpServerCount(); ++i) {
    int held = 0;
    // CopyEntries hands back a copy, so counting does not hold the pool while /metrics formats.
    for (const DhcpClientEntry& e : GetDhcpServer(i).Pool().CopyEntries()) {
      // An entry counts when its MAC is set and it is not declined.
      if (!MacIsZero(e.mac) && e.declined == 0) ++held;
    }
    out.push_back({ServerLabel(i), static_cast<double>(held)});
  }
}

metrics::Family Single(std::string name, std::string type, std::string help, const metrics::Counter& counter) {
  // The counter is captured by reference; it must outlive the registered family.
  return {std::move(name), std::move(type), std::move(help),
          [&counter](Samples& out) { out.push_back({"", static_cast<double>(counter.Value())}); }};
}

}  // namespace

NetbootMetrics& GetNetbootMetrics() { return netboot_metrics; }

void CountHttpBootAnswer(int status) {
  // Each matching status adds one; with distinct statuses at most one counter changes, and a
  // status such as 500 changes none.
  for (size_t i = 0; i < std::size(kHttpBootStatuses); ++i) {
    if (kHttpBootStatuses[i] == status) netboot_metrics.http_boot[i].Add();
  }
}

void AddNetbootMetricFamilies() {
  metrics::AddFamily(PerServer("hbserver_dhcp_offers_total", "counter", "DHCP OFFERs sent, by server number.",
                               [](const DhcpServerMetrics& m) { return m.offers.Value(); }));
  metrics::AddFamily(PerServer("hbserver_dhcp_acks_total", "counter", "DHCP ACKs sent, by server number.",
                               [](const DhcpServerMetrics& m) { return m.acks.Value(); }));
  metrics::AddFamily(PerServer("hbserver_dhcp_naks_total", "counter", "DHCP NAKs sent, by server number.",
                               [](const DhcpServerMetrics& m) { return m.naks.Value(); }));
  metrics::AddFamily(PerServer("hbserver_dhcp_declines_total", "counter", "DHCP DECLINEs received, by server number.",
                               [](const DhcpServerMetrics& m) { return m.declines.Value(); }));
  metrics::AddFamily({"hbserver_dhcp_leases", "gauge", "Client entries holding an address, by server number.",
                      CollectLeases});
  const TftpMetrics& tftp = netboot_metrics.tftp;
  metrics::AddFamily({"hbserver_tftp_transfers_active", "gauge", "TFTP transfers running.", [&tftp](Samples& out) {
                        out.push_back({"", static_cast<double>(tftp.active.Value())});
                      }});
  metrics::AddFamily(Single("hbserver_tftp_sent_bytes_total", "counter", "File bytes sent by TFTP.", tftp.sent_bytes));
  metrics::AddFamily(Single("hbserver_tftp_transfers_completed_total", "counter",
                            "TFTP transfers whose last block was acknowledged.", tftp.completed));
  metrics::AddFamily(Single("hbserver_tftp_transfers_failed_total", "counter",
                            "TFTP transfers ended by an error or a time-out.", tftp.failed));
  // Samples come out in kHttpBootStatuses order, each labelled like status="404".
  metrics::AddFamily({"hbserver_httpboot_requests_total", "counter", "HTTP-boot requests answered, by status.",
                      [](Samples& out) {
                        for (size_t i = 0; i < std::size(kHttpBootStatuses); ++i) {
                          out.push_back({"status=\"" + std::to_string(kHttpBootStatuses[i]) + "\"",
                                         static_cast<double>(netboot_metrics.http_boot[i].Value())});
                        }
                      }});
}
