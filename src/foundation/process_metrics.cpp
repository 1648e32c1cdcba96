/*
 * Publishes the process start time, captured during static initialisation, and the count of failed
 * log writes as two metric families.
 */
#include "foundation/process_metrics.h"

#include <chrono>

#include "foundation/log.h"
#include "foundation/metrics.h"

namespace {

// Taken as the program is loaded, before main runs.
const double start_time = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

}  // namespace

void RegisterFoundationMetrics() {
  metrics::AddFamily({"hbserver_process_start_time_seconds", "gauge", "Start of the process, Unix time in seconds.",
                      [](std::vector<metrics::Sample>& out) { out.push_back({"", start_time}); }});
  // The lambda reads LogWriteFailures each time the family is collected, not once at registration.
  metrics::AddFamily({"hbserver_log_write_failures_total", "counter", "HBserver.log writes that failed.",
                      [](std::vector<metrics::Sample>& out) {
                        out.push_back({"", static_cast<double>(LogWriteFailures())});
                      }});
}
