// Loads the device logs (and with them the system XML) a report is made of.
#pragma once

#include <vector>

#include "reports/report_collection.h"
#include "rptgen_args.h"

// The systems the report shows (indexes into `c.systems`); empty when no log loaded. A
// summary reads every ".log" of the source folder, never an ".elog".
std::vector<int> LoadReportLogs(const RptgenArgs& args, ReportCollection& c);
