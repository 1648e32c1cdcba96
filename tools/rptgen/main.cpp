// rptgen: the report generator. Writes one PDF report of a device, a system, or a whole
// log folder into the report folder, under a temporary name renamed at the end, and
// prints its path last. Runs in the server folder. Exit 0 written, 2 usage, 3 no loadable
// log, 4 no template, 5 not written.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "foundation/log.h"
#include "foundation/startup.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "reports/report_page.h"
#include "rptgen_args.h"
#include "rptgen_logs.h"
#include "rptgen_name.h"

namespace {

ReportMoment Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%m/%d/%Y", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return {date, time, ""};
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "rptgen: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // The server's log belongs to the server: what the shared code logs stays in memory.
  HoldLog();
  // Header texts may name files of the override folder beside the server folder.
  State().server_folder = std::filesystem::current_path().string();
  State().override_folder = FindOverrideFolder(State().server_folder);
  RptgenArgs args;
  std::string error;
  if (!ParseRptgenArgs(argc, argv, args, error)) {
    if (argc > 1) std::fprintf(stderr, "rptgen: %s\n", error.c_str());
    std::fputs(kRptgenUsage, stderr);
    return 2;
  }
  ReportTemplate t;
  if (!LoadReportTemplate(args.template_name, t)) return Fail(4, "no report template " + args.template_name);
  ReportCollection collection;
  std::vector<int> systems = LoadReportLogs(args, collection);
  if (systems.empty()) return Fail(3, "no loadable log");

  ReportScope scope;
  scope.systems = systems;
  scope.doc_id = NewDocId();
  scope.moment = Now();
  std::string folder = fs::Resolve(args.dest_dir);
  fs::CreateDirectories(folder);
  std::filesystem::path final_path = std::filesystem::path(folder) / ReportPdfName(t, collection, systems, scope.doc_id);
  std::filesystem::path part = final_path;
  part += ".part" + std::to_string(::getpid());
  std::error_code ec;
  if (!WriteReportPdf(t, collection, scope, part.string(), error)) {
    std::filesystem::remove(part, ec);
    return Fail(5, "cannot write " + part.string() + ": " + error);
  }
  std::filesystem::rename(part, final_path, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return Fail(5, "cannot write " + final_path.string() + ": " + ec.message());
  }
  std::printf("%s\n", final_path.string().c_str());
  return 0;
}
