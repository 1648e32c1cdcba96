// When reports are made: the automatic report of a system whose test results arrived, the
// Chromebook report, the newest report of a serial number, and printing a report.
#pragma once

#include <ctime>
#include <functional>
#include <string>

struct report_system_struct;

// A system waiting for its report (what HB_WAIT_FOR_TESTING carried, with its results).
struct PendingSystem {
  std::string serial;
  std::string folder;  // the system's log folder, relative to the server folder
  int device_count = 0;
  std::string devices[4];  // device serial numbers
  std::string mic, spk, webcam;
  bool mic_given = false, spk_given = false, webcam_given = false;
};

// The folder reports of a folder template go to: expanded, under the server folder.
std::string ReportFolder(const std::string& folder_template);
// The month folders the monitor looks in: this month's, and the previous month's with
// that month's year.
std::string ReportMonthFolder(const std::string& base, std::time_t when, bool previous_month);

// FindNewestReport: the newest "*_<serial>_*.pdf" / "*_<serial>.pdf" (serial delimited) in
// the expanded folder; "" when none.
std::string FindNewestReport(const std::string& folder_template, const std::string& serial);
// The same for another extension (".csv", ".xml"), compared ignoring case.
std::string FindNewestReportOf(const std::string& folder_template, const std::string& serial,
                               const std::string& extension);

// GenerateSystemReport: XML files, database upload and (when configured) the generator.
// False when the system's logs could not be loaded (a notice is posted).
bool GenerateSystemReport(const PendingSystem& pending);

// The work of other subsystems inside GenerateSystemReport. An empty entry logs that it is
// not available and is skipped.
struct SystemReportSteps {
  std::function<void(const report_system_struct&)> upload_database;
  // The ERP settings' format text: "Makor Format XML" writes the erpsys file (made when no
  // ERP integration is selected) in the components style.
  std::function<std::string()> erp_format;
};
SystemReportSteps& SystemReportHooks();

// Prints a PDF on PAGE_PRINTER. False (logged) when it could not be sent.
bool PrintReportFile(const std::string& path);
