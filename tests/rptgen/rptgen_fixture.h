// A server folder for the report generator: templates, golden device logs with their
// system XML, a logo; runs the real rptgen in it and reads its PDF with poppler and zbar.
#pragma once

#include <string>
#include <vector>

#include "reports/log_writer.h"
#include "reports/report_template.h"
#include "support/temp_folder.h"

class RptgenTest : public TempFolderTest {
 protected:
  void SetUp() override;

  // Saves `t` as "ReportTemplates/<name>.tpl".
  void SaveTemplate(const std::string& name, int type, const std::vector<TemplateRow>& rows);
  // The golden log with another serial, capacity and result word ("Passed!", "Failed!"),
  // written (certified unless `sign` is false) as "<folder>/<serial>.log" beside the
  // system XML "sysinfo_<system>.xml" it names.
  DeviceLogContent Log(const std::string& serial, const std::string& system, const std::string& capacity = "64 GB",
                       const std::string& result = "Passed!");
  std::string WriteLog(const std::string& folder, const DeviceLogContent& c, bool sign = true);

  // Runs rptgen with `args` in the folder; stdout in `out`; returns the exit code.
  int Run(const std::string& args, std::string& out);
  // The last line of `out`.
  static std::string LastLine(const std::string& out);
  // Tool output of a command line.
  static std::string Capture(const std::string& command);
  std::string PdfText(const std::string& pdf, int page = 0);  // page 0: every page
  int PdfPages(const std::string& pdf);
  // The symbols zbarimg reads on `page` rendered at 150 dpi ("QR-Code:...", "CODE-39:...").
  std::vector<std::string> Symbols(const std::string& pdf, int page);
  // Names in `folder`.
  std::vector<std::string> Files(const std::string& folder);
};
