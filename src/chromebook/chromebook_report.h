// The report step of a finished Chromebook run: the generator made to wait for, then the
// report it wrote printed or shown as the profile's REPORT_ON_COMPLETION asks.
#pragma once

#include <string>

#include "chromebook/run_context.h"

// REPORT_ON_COMPLETION: 0 no report, 1 generate only, 2 generate and print, 3 generate and
// show. `serial` names the run in the log; `log_path` is the device log.
void CreateChromebookReport(const std::string& serial, const std::string& log_path, const RunContext& ctx);
