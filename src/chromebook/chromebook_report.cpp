// CreateChromebookReport: the generator is waited for (with a limit) so that print and view
// take the very file it wrote, never a half-written one or an older report of the device.
#include "chromebook/chromebook_report.h"

#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/fs.h"
#include "reports/generator_runs.h"
#include "reports/report_generation.h"
#include "reports/reports_metrics.h"
#include "reports/system_report_request.h"

namespace {

// The report generator may take a while on a loaded bench; a hung one must not hold the run.
constexpr int64_t kReportWaitMs = 300000;

constexpr int kReportPrint = 2;
constexpr int kReportView = 3;

// The report the generator wrote, or "" (logged) when it did not write one.
std::string RunGenerator(const std::string& log_path, const RunContext& ctx) {
  const std::string program = ReportGeneratorPath();
  if (!fs::Exists(program)) {
    WriteLogF(1, "Report generator %s not found; no report made for %s\n", program.c_str(), log_path.c_str());
    return {};
  }
  const std::string folder = fs::Resolve(ctx.report_folder);
  fs::CreateDirectories(folder);
  std::string base = ctx.server_folder.empty() ? std::string() : ctx.server_folder + "/";
  std::string templ = fs::Resolve(base + "ReportTemplates/" + ctx.profile.autogenerate_template);
  std::string output;
  // The generator gets file-system paths, whatever form the settings wrote them in.
  int code = ExecuteProgramOutput(
      {program, "-reportpdf", "-log", fs::Resolve(log_path), "-destrptdir", folder, "-template", templ},
      kReportWaitMs, output);
  if (code != 0) {
    WriteLogF(1, "Report generator ended with %d for %s\n", code, log_path.c_str());
    return {};
  }
  std::string report = LastOutputLine(output);
  if (report.empty() || !fs::Exists(report)) {
    WriteLogF(1, "Report generator named no report for %s\n", log_path.c_str());
    return {};
  }
  CountCertificateWritten();
  return report;
}

}  // namespace

void CreateChromebookReport(const std::string& serial, const std::string& log_path, const RunContext& ctx) {
  const int mode = ctx.profile.report_on_completion;
  if (mode == 0) return;
  WriteLogF(0, "CDL %s:  Chromebook_Create_Report\n", serial.c_str());
  std::string report = RunGenerator(log_path, ctx);
  WriteLogF(0, "CDL %s:  Chromebook_Create_Report 2\n", serial.c_str());
  if (mode == kReportPrint) {
    WriteLogF(0, "CDL %s:  Chromebook_Create_Report (Print)\n", serial.c_str());
    if (!report.empty()) PrintReportFile(report);
  } else if (mode == kReportView) {
    WriteLogF(0, "CDL %s:  Chromebook_Create_Report (View)\n", serial.c_str());
    if (!report.empty()) OpenDocument(report);
  }
  WriteLogF(0, "CDL %s:  Chromebook_Create_Report done\n", serial.c_str());
}
