// What a finished run leaves behind: the system record and device log built from a copy of
// its slot, the file names in the log folder, and the run's result kept in its system XML
// (read back by the previous-run check).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"
#include "reports/log_writer.h"
#include "reports/report_records.h"
#include "reports/system_export.h"

// An empty serial, a firmware filler ("Not Specified", "To Be Filled By O.E.M."...) or one
// character repeated: no earlier run can be told apart by it.
bool IsPlaceholderSerial(const std::string& serial);
// "<log folder>/sysinfo_<serial>.xml" and "<log folder>/<storage serial>.log", names made safe.
std::string SystemXmlPath(const std::string& serial, const RunContext& ctx);
std::string DeviceLogPath(const std::string& storage_serial, const RunContext& ctx);

// The system record of a run with the record of its storage device (which it points to).
struct ChromebookRunRecords {
  report_system_struct sys;
  std::unique_ptr<report_device_struct> storage = std::make_unique<report_device_struct>();
};

struct RunEnd {
  std::string date, time;  // "MM/DD/YYYY", "HH:MM:SS"
  std::string duration;    // "HH:MM:SS"
};

// Fills the records from the slot copy; each group logged as it is filled.
void BuildChromebookRecords(const Slot& slot, const RunContext& ctx, const RunEnd& end,
                            ChromebookRunRecords& records, std::string& log);
// The device log of the run.
DeviceLogContent BuildChromebookDeviceLog(const Slot& slot, const ChromebookRunRecords& records,
                                          const RunContext& ctx, const RunEnd& end);
// The run's result section of the system XML ("Run_Result", "Failure_Reason", "Failure_Text",
// "Run_Duration").
XmlSection ChromebookRunSection(const Slot& slot, const RunEnd& end);
