#include "reports/register_reports.h"

void RegisterLabelPrinting(Parts&) {}
