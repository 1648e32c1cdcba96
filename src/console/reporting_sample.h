// The sample device the label and QR previews are drawn for: the sample log of the override
// folder with its system, when it is there.
#pragma once

#include "reports/report_collection.h"

constexpr const char* kSampleLogPath = "config/S4UNNF1NA14280.log";

// Loads the sample log into `collection`; the device and its system, or nullptr for both
// when the log is missing or cannot be read (the previews then show the elements' empty
// values).
struct SampleRecords {
  const report_device_struct* device = nullptr;
  const report_system_struct* system = nullptr;
};
SampleRecords LoadSampleRecords(ReportCollection& collection);
