#include "reports/register_reports.h"

void RegisterReports(Parts& parts) {
  RegisterLabelPrinting(parts);
  RegisterReportGeneration(parts);
}
