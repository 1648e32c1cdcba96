#include "erp/erp_metrics.h"

#include "foundation/metrics.h"

namespace {

metrics::Counter g_uploads_done;
metrics::Counter g_uploads_failed;

}  // namespace

void CountErpUpload(bool done) { (done ? g_uploads_done : g_uploads_failed).Add(); }

void AddErpMetrics() {
  metrics::AddFamily({"hbserver_erp_uploads_total", "counter", "ERP uploads", [](std::vector<metrics::Sample>& samples) {
                        samples.push_back({"result=\"done\"", static_cast<double>(g_uploads_done.Value())});
                        samples.push_back({"result=\"failed\"", static_cast<double>(g_uploads_failed.Value())});
                      }});
}
