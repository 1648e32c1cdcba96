// The client link's counters for /metrics: sessions holding a client, commands served by
// number, uploads acknowledged. Hot paths only add to atomics; the families read them.
#pragma once

#include <array>

#include "clientlink/commands.h"
#include "foundation/metrics.h"

struct LinkMetrics {
  metrics::Gauge sessions_active;
  // Indexed by the number a client sent; numbers outside the command set, and those past
  // its highest, are shown together as command="other".
  std::array<metrics::Counter, HB_PROTOCOL + 1> commands;
  metrics::Counter other_commands;
  metrics::Counter uploads_acknowledged;
};

LinkMetrics& GetLinkMetrics();

// One command read from a client, whatever its number.
void CountLinkCommand(int command);

// Adds the client link's families (RegisterClientLink).
void AddLinkMetricFamilies();
