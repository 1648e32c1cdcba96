/*
 * Holds the client link's single counter set and registers three metric families that read it.
 */
#include "clientlink/link_metrics.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

LinkMetrics link_metrics;

// Linear search, because kCommandSet is a small fixed array.
bool InCommandSet(size_t number) {
  return std::find(std::begin(kCommandSet), std::end(kCommandSet), static_cast<int>(number)) != std::end(kCommandSet);
}

// Emits one sample per command in the set, then one "other" sample. That sample sums the
// out-of-range counter and every in-range slot whose number is not in the set.
void CollectCommands(std::vector<metrics::Sample>& out) {
  const LinkMetrics& m = link_metrics;
  for (Command command : kCommandSet) {
    out.push_back({"command=\"" + std::to_string(command) + "\"",
                   static_cast<double>(m.commands[static_cast<size_t>(command)].Value())});
  }
  uint64_t other = m.other_commands.Value();
  for (size_t n = 0; n < m.commands.size(); ++n) {
    if (!InCommandSet(n)) other += m.commands[n].Value();
  }
  out.push_back({"command=\"other\"", static_cast<double>(other)});
}

}  // namespace

LinkMetrics& GetLinkMetrics() { return link_metrics; }

void CountLinkCommand(int command) {
  // Negative numbers and numbers past the array go to other_commands, so no client value can index
  // outside it.
  if (command >= 0 && static_cast<size_t>(command) < link_metrics.commands.size()) {
    link_metrics.commands[static_cast<size_t>(command)].Add();
  } else {
    link_metrics.other_commands.Add();
  }
}

void AddLinkMetricFamilies() {
  metrics::AddFamily({"hbserver_clientlink_sessions_active", "gauge", "Client-link sessions with a connected client.",
                      [](std::vector<metrics::Sample>& out) {
                        out.push_back({"", static_cast<double>(link_metrics.sessions_active.Value())});
                      }});
  metrics::AddFamily({"hbserver_clientlink_commands_total", "counter", "Client-link commands served, by command number.",
                      CollectCommands});
  metrics::AddFamily({"hbserver_clientlink_uploads_acknowledged_total", "counter",
                      "Buffers and files a client uploaded and the server acknowledged.",
                      [](std::vector<metrics::Sample>& out) {
                        out.push_back({"", static_cast<double>(link_metrics.uploads_acknowledged.Value())});
                      }});
}
