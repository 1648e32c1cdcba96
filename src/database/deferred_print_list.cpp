#include "database/deferred_print_list.h"

#include <algorithm>
#include <optional>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

std::vector<std::string> PrintListPaths(const std::string& list) {
  int32_t count = 0;
  GetIniValue(list, "[PRINT_REPORTS]", "Count", count);
  std::vector<std::string> paths;
  for (int i = 0; i < std::min(count, kMaxPrintListReports); ++i) {
    // A missing key leaves the value as it was: the previous report must not print again.
    std::string path;
    GetIniValue(list, "[PRINT_REPORTS]", FormatText("Report_%02d", i), path);
    if (path.empty()) continue;
    std::optional<std::string> resolved = fs::ResolveUnder(fs::Resolve("."), path);
    if (!resolved) {
      WriteLogF(1, "HB_PRINT_REPORT: report path refused: %s\n", path.c_str());
      continue;
    }
    paths.push_back(*resolved);
  }
  return paths;
}
