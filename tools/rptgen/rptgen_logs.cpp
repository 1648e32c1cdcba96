#include "rptgen_logs.h"

#include <algorithm>
#include <filesystem>

#include "platform/fs.h"

namespace {

bool IsLogName(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return ext == ".log";
}

// Loads every log of `folder` except `skip`; returns the systems they joined.
std::vector<int> LoadFolder(ReportCollection& c, const std::string& folder, const std::string& skip) {
  std::vector<int> systems;
  for (const std::string& name : fs::ListSorted(folder)) {
    std::string path = (std::filesystem::path(folder) / name).string();
    std::error_code ec;
    if (!IsLogName(name) || (!skip.empty() && std::filesystem::equivalent(path, skip, ec))) continue;
    int s = LoadDriveLog(&c, path, true);
    if (s > 0 && std::find(systems.begin(), systems.end(), s) == systems.end()) systems.push_back(s);
  }
  return systems;
}

}  // namespace

std::vector<int> LoadReportLogs(const RptgenArgs& args, ReportCollection& c) {
  if (args.mode == RptgenMode::kSummary) return LoadFolder(c, fs::Resolve(args.src_dir), {});
  std::string log = fs::Resolve(args.log);
  int system = LoadDriveLog(&c, log, true);
  if (system <= 0) return {};
  if (args.mode == RptgenMode::kSystem) {
    // The system's other devices (the -log2 log among them) are the logs of the source
    // folder naming the same system XML; logs of other systems load but are not shown.
    LoadFolder(c, fs::Resolve(args.src_dir), log);
  }
  return {system};
}
