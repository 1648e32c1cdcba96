// The end of a run: the system record built from a copy of the slot, the device log, the
// system XML, the report and the steps of the other subsystems (label, database, ERP...).
#pragma once

#include <functional>
#include <string>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

struct report_system_struct;

// Steps done by other subsystems. An empty step logs that it is not available and is skipped.
// Market pricing runs first and may fill the record's prices; the system XML and the other
// steps see them.
struct EndOfRunSteps {
  std::function<void(const report_system_struct&, const std::string& log_path)> export_bios;
  std::function<void(const report_system_struct&, const std::string& log_path)> print_label;
  std::function<void(const report_system_struct&, const std::string& log_path)> upload_database;
  std::function<void(const report_system_struct&, const std::string& log_path)> upload_erp;
  std::function<void(const report_system_struct&, const std::string& log_path)> run_post_diag_script;
  std::function<void(report_system_struct&, const std::string& log_path)> market_pricing;
};

// Where the Makor file of a finished run goes: "logs/Makor/<YEAR>/<MONTH_STR>" under the
// override folder, "makor_ID_<asset id>.xml" or "makor_<serial>.xml" by MAKOR_FILENAME_TYPE,
// the name part made safe. For the ERP step.
std::string ChromebookMakorFilePath(const report_system_struct& sys, const RunContext& ctx);

// The steps in force (filled by the subsystems as they are built).
EndOfRunSteps& ChromebookEndOfRunSteps();

// Writes everything a finished run produces from `snapshot` (slot `index`): the device log
// "<storage serial>.log" and "sysinfo_<serial>.xml" in the log folder, then the report
// generator and the other steps. Runs on its own thread; takes no slot lock.
void Chromebook_CreateLogs(const Slot& snapshot, int index, const RunContext& ctx);
