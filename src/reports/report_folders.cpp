// Where reports live: the one folder helper that writers and readers share, the month
// folders, and the newest report of a serial number.
#include <filesystem>

#include "foundation/path_template.h"
#include "foundation/text_helpers.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "reports/report_generation.h"

namespace {

// The generator follows every serial in a name with "_" or the extension, so "SN123" never
// matches a report of "SN1234". Case is ignored, as file look-ups on the benches' systems do.
bool IsReportOf(const std::string& name, const std::string& serial, const std::string& extension) {
  if (!fs::EndsWithIgnoreCase(name, extension)) return false;
  const std::string stem = LowerCase(name.substr(0, name.size() - extension.size())) + "_";
  return stem.find("_" + LowerCase(serial) + "_") != std::string::npos;
}

}  // namespace

std::string ReportFolder(const std::string& folder_template) {
  std::filesystem::path folder(fs::Resolve(ExpandTemplate(folder_template)));
  if (folder.is_absolute()) return folder.lexically_normal().string();
  std::error_code error;
  return (std::filesystem::current_path(error) / folder).lexically_normal().string();
}

std::string ReportMonthFolder(const std::string& base, std::time_t when, bool previous_month) {
  std::tm t = LocalTime(when);
  int year = t.tm_year + 1900;
  int month = t.tm_mon + 1;
  if (previous_month && --month == 0) {
    month = 12;
    --year;
  }
  return base + "\\" + std::to_string(year) + "\\" + MonthName(month);
}

std::string FindNewestReportOf(const std::string& folder_template, const std::string& serial,
                               const std::string& extension) {
  const std::string clean = fs::CleanNamePart(serial);
  if (serial.empty()) return {};
  const std::filesystem::path folder = ReportFolder(folder_template);
  std::string newest;
  std::filesystem::file_time_type newest_time{};
  for (const std::string& name : fs::ListSorted(folder.string())) {
    if (!IsReportOf(name, clean, extension)) continue;
    std::error_code error;
    // Reports are written once (under another name, then renamed): the last write is when
    // the report was made.
    auto made = std::filesystem::last_write_time(folder / name, error);
    if (error) continue;
    if (newest.empty() || made > newest_time) {
      newest = (folder / name).string();
      newest_time = made;
    }
  }
  return newest;
}

std::string FindNewestReport(const std::string& folder_template, const std::string& serial) {
  return FindNewestReportOf(folder_template, serial, ".pdf");
}
