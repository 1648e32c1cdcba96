/*
 * Counts ERP uploads done and failed for the metrics endpoint. The deferred queue's settled
 * callback feeds the counters once per item, not once per attempt.
 */
#include "erp/erp_metrics.h"

#include "database/deferred_queue.h"
#include "foundation/metrics.h"

namespace {

// These counters are shared by the settled callback, which adds to them, and the family's sampler,
// which reads them.
metrics::Counter g_uploads_done;
metrics::Counter g_uploads_failed;

bool IsErpUpload(int kind) {
  return kind == kDeferredMakorXml || kind == kDeferredMakorStatus || kind == kDeferredHttpPost ||
         kind == kDeferredEbayUpload;
}

}  // namespace

void AddErpMetrics() {
  metrics::AddFamily({"hbserver_erp_uploads_total", "counter", "ERP uploads", [](std::vector<metrics::Sample>& samples) {
                        samples.push_back({"result=\"done\"", static_cast<double>(g_uploads_done.Value())});
                        samples.push_back({"result=\"failed\"", static_cast<double>(g_uploads_failed.Value())});
                      }});
  // Only the queue knows when an attempt that asked to be tried again was the last one.
  GetDeferredWork().settled = [](const DeferredEntry& entry, int result) {
    // Only the four ERP kinds count. Any result other than success counts as failed.
    if (IsErpUpload(entry.kind)) (result == kDeferredSuccess ? g_uploads_done : g_uploads_failed).Add();
  };
}
