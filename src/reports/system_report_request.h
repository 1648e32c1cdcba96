// What a pending system may ask for: its folder and device names checked before any file is
// read or written, and the report generator's argument list for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "reports/report_generation.h"

// The system's log folder as an absolute path under the server folder, or nothing (logged)
// when the folder is absolute or climbs out with "..", or a device name holds a path
// separator, a double quote or "&".
std::optional<std::string> CheckPendingSystem(const PendingSystem& pending);

// The report generator as an absolute path (REPORT_GENERATOR under the server folder).
std::string ReportGeneratorPath();

// The generator's arguments for one system: its first device's log named in full, its second
// device's by name only; further devices are found by the generator in the log folder.
std::vector<std::string> SystemReportArgs(const PendingSystem& pending, const std::string& system_folder,
                                          const std::string& report_folder, const std::string& report_template);
