/*
 * Registers label printing, then report generation, then the reports metrics.
 */
#include "reports/register_reports.h"

#include "reports/reports_metrics.h"

void RegisterReports(Parts& parts) {
  RegisterLabelPrinting(parts);
  RegisterReportGeneration(parts);
  AddReportsMetrics();
}
