#include "console/reporting_panel.h"

void RegisterReportingPanel() {}
