#include "reports/register_reports.h"

void RegisterReportGeneration(Parts&) {}
