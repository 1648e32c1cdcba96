// Printing a finished report on the page printer of the server's local settings.
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/fs.h"
#include "platform/printing.h"
#include "reports/report_generation.h"

bool PrintReportFile(const std::string& path) {
  // With no page printer in the settings, the report is logged as not printed and false is
  // returned.
  const std::string printer = GetServerSettings().page_printer;
  if (printer.empty()) {
    WriteLogF(1, "No page printer is set: report %s not printed\n", path.c_str());
    return false;
  }
  std::string error;
  // The path is resolved before printing, but the log lines show it as given.
  int job = PrintPdfJob(printer, fs::Resolve(path), "MERVOX Report", error);
  // A job number of 0 counts as failure, logged with the error text; any other number is logged as
  // the job.
  if (job == 0) {
    WriteLogF(1, "Report %s not printed on %s: %s\n", path.c_str(), printer.c_str(), error.c_str());
    return false;
  }
  WriteLogF(1, "Report %s printed on %s (job %d)\n", path.c_str(), printer.c_str(), job);
  return true;
}
