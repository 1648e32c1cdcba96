// Network boot's counters for /metrics: DHCP replies per server, TFTP transfers and bytes,
// HTTP-boot answers by status. Hot paths only add to atomics; the leases are counted from
// the client tables when /metrics is read.
#pragma once

#include <array>
#include <iterator>

#include "foundation/metrics.h"
#include "netboot/dhcp_settings.h"

struct DhcpServerMetrics {
  metrics::Counter offers;  // a BOOTP reply would count here; plain BOOTP gets none
  metrics::Counter acks;
  metrics::Counter naks;
  metrics::Counter declines;  // received
};

struct TftpMetrics {
  metrics::Gauge active;
  metrics::Counter sent_bytes;  // file bytes, each once however often it went again
  metrics::Counter completed;
  metrics::Counter failed;
};

// The statuses HTTP boot answers with, in the order shown.
constexpr int kHttpBootStatuses[] = {200, 404, 503};

struct NetbootMetrics {
  std::array<DhcpServerMetrics, kMaxDhcpServers> dhcp;  // by server index; shown as server="index + 1"
  TftpMetrics tftp;
  std::array<metrics::Counter, std::size(kHttpBootStatuses)> http_boot;  // as kHttpBootStatuses
};

NetbootMetrics& GetNetbootMetrics();

// An HTTP-boot request answered with `status`; a status outside kHttpBootStatuses is not
// counted.
void CountHttpBootAnswer(int status);

// Adds network boot's families (RegisterNetboot).
void AddNetbootMetricFamilies();
