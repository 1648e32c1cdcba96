/*
 * Registers three metric families whose callbacks read their values at each scrape: two gauges
 * from the server's deferred queue level as of the current date, and one counter split into done
 * and failed samples.
 */
#include "database/database_metrics.h"

#include "database/deferred_waiting.h"
#include "foundation/metrics.h"
#include "platform/clock.h"

namespace {

metrics::Counter g_uploads_done;
metrics::Counter g_uploads_failed;

}  // namespace

// Each call adds exactly one, to the counter chosen by done.
void CountDatabaseUpload(bool done) { (done ? g_uploads_done : g_uploads_failed).Add(); }

void AddDatabaseMetrics() {
  metrics::AddFamily({"hbserver_deferred_queue_length", "gauge", "entries waiting in the deferred queue",
                      [](std::vector<metrics::Sample>& samples) {
                        // Each gauge calls Level separately, so one scrape's length and oldest age
                        // come from two reads and may not match.
                        samples.push_back({"", static_cast<double>(ServerDeferredQueue().Level(DateNow()).length)});
                      }});
  metrics::AddFamily({"hbserver_deferred_queue_oldest_age_seconds", "gauge",
                      "age of the oldest waiting entry of the deferred queue (0 when empty)",
                      [](std::vector<metrics::Sample>& samples) {
                        samples.push_back(
                            {"", static_cast<double>(ServerDeferredQueue().Level(DateNow()).oldest_age_seconds)});
                      }});
  metrics::AddFamily({"hbserver_database_uploads_total", "counter", "records written to the database profile",
                      [](std::vector<metrics::Sample>& samples) {
                        samples.push_back({"result=\"done\"", static_cast<double>(g_uploads_done.Value())});
                        samples.push_back({"result=\"failed\"", static_cast<double>(g_uploads_failed.Value())});
                      }});
}
