/*
 * Keeps one process-wide count of certificates the report generator wrote, and publishes it as the
 * hbserver_certificates_written_total counter family, which is read at each metrics collection.
 */
#include "reports/reports_metrics.h"

#include "foundation/metrics.h"

namespace {

metrics::Counter g_certificates_written;

}  // namespace

void CountCertificateWritten() { g_certificates_written.Add(); }

void AddReportsMetrics() {
  metrics::AddFamily({"hbserver_certificates_written_total", "counter", "PDF certificates the report generator wrote",
                      [](std::vector<metrics::Sample>& samples) {
                        samples.push_back({"", static_cast<double>(g_certificates_written.Value())});
                      }});
}
