/*
 * Keeps one process-wide ReportBrowser whose chosen year, month and file, guarded by its mutex,
 * drive the browse fields of the reporting panel. AddFields lists the folders under Reports/<year>
 * and Reports/<year>/<month> each time it draws, so the tables follow the disk. Command records
 * the operator's choices from "set" and opens a report on the "browse_open" button. A choice is
 * stored as sent and is checked against the folder listing only when drawn or opened, so a month
 * or file that has vanished simply shows as unchosen.
 */
#include "console/reporting_browse.h"

#include <sys/stat.h>

#include <ctime>

#include "console/reporting_fields.h"
#include "foundation/log.h"
#include "foundation/process_helpers.h"
#include "platform/fs.h"

namespace {

constexpr const char* kBrowseGroup = "Previously Generated Reports";

std::string CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts years from 1900.
  return std::to_string(local.tm_year + 1900);
}

bool ValidYear(const std::string& year) {
  int value = 0;
  // Exactly four digits and 1970 or later: "0999" fails the lower bound and "12345" fails the
  // length.
  return year.size() == 4 && ParseCount(year, 9999, value) && value >= 1970;
}

// The entries of `folder` (relative to the server folder) that are folders (`folders`) or
// files.
std::vector<std::string> Entries(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(fs::Resolve(folder))) {
    // folders true keeps only directories; false keeps every other entry.
    if (fs::IsDirectory(fs::Resolve(folder + "/" + name)) == folders) names.push_back(name);
  }
  return names;
}

std::string SizeText(off_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  // Rounds to the nearest KB: 1536 bytes gives (1536+512)/1024 = 2 KB, and 1535 gives 1 KB. Larger
  // sizes show one decimal, for example 1572864 bytes gives "1.5 MB".
  if (bytes < 1024 * 1024) return std::to_string((bytes + 512) / 1024) + " KB";
  return FormatText("%.1f MB", bytes / (1024.0 * 1024.0));
}

std::string ModifiedText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace

ReportBrowser& GetReportBrowser() {
  static ReportBrowser browser;
  return browser;
}

void ReportBrowser::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  year_.clear();
  month_.clear();
  file_.clear();
}

ReportBrowser::Choice ReportBrowser::Chosen() {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty year_ means the current year, worked out at each call.
  return {year_.empty() ? CurrentYear() : year_, month_, file_};
}

void ReportBrowser::AddFields(std::vector<PanelField>& fields) {
  // The choice is copied once under the lock, and the folders are listed without holding it.
  auto [year, month, file] = Chosen();
  const std::string year_folder = std::string(kReportsFolder) + "/" + year;
  fields.push_back(MakePanelField("browse_year", "Year", kBrowseGroup, FieldKind::kNumber, year,
                                  "The year whose reports are listed"));
  const std::vector<std::string> months = Entries(year_folder, true);
  // A month no longer in the year folder is treated as unchosen for this drawing only; month_
  // itself is kept.
  if (PositionOf(months, month) < 0) month.clear();
  PanelField month_table = MakePanelField("browse_months", "Months of " + year, kBrowseGroup, FieldKind::kTable, month);
  month_table.columns = {"Month", "Reports"};
  for (const std::string& m : months) {
    // The second column counts the entries of each month folder that are not folders.
    month_table.rows.push_back({m, std::to_string(Entries(year_folder + "/" + m, false).size())});
    month_table.row_keys.push_back(m);
  }
  fields.push_back(month_table);

  const std::string month_folder = year_folder + "/" + month;
  PanelField files = MakePanelField("browse_files", month.empty() ? "Reports (choose a month)" : "Reports of " + month,
                                    kBrowseGroup, FieldKind::kTable);
  files.columns = {"Report", "Size", "Modified"};
  if (!month.empty()) {
    for (const std::string& name : Entries(month_folder, false)) {
      struct stat st {};
      // Files that cannot be stat'd are left out.
      if (stat(fs::Resolve(month_folder + "/" + name).c_str(), &st) != 0) continue;
      files.rows.push_back({name, SizeText(st.st_size), ModifiedText(st.st_mtime)});
      files.row_keys.push_back(name);
      // The value is set only while the chosen file is still listed, and that in turn enables the
      // open button.
      if (name == file) files.value = file;
    }
  }
  fields.push_back(files);
  fields.push_back(ButtonField("browse_open", "Open Report", kBrowseGroup, "Opens the chosen report",
                               !files.value.empty()));
}

std::optional<std::string> ReportBrowser::Command(const std::string& command, const PanelArgs& args) {
  if (command == "run") {
    // Other buttons give nullopt so that the caller can hand them to another handler.
    if (PanelArg(args, "button") != "browse_open") return std::nullopt;
    return OpenChosen();
  }
  if (command != "set") return std::nullopt;
  const std::string key = PanelArg(args, "key");
  const std::string value = PanelArg(args, "value");
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "browse_year") {
    if (!ValidYear(value)) return std::string("A year has four digits.");
    // A different year drops the month and file. Retyping the same year keeps them, and an invalid
    // year changes nothing.
    if (value != year_) month_.clear(), file_.clear();
    year_ = value;
    return std::string();
  }
  if (key == "browse_months") {
    // Any month text is stored unchecked; AddFields and OpenChosen match it against the listing.
    // Choosing a month always clears the file.
    month_ = value;
    file_.clear();
    return std::string();
  }
  if (key == "browse_files") {
    file_ = value;
    return std::string();
  }
  // Keys that are not the browser's give nullopt.
  return std::nullopt;
}

std::string ReportBrowser::OpenChosen() {
  const auto [year, month, file] = Chosen();
  // Only what the folders list opens: a name from the page never leads elsewhere.
  const std::string year_folder = std::string(kReportsFolder) + "/" + year;
  // Month and file must each equal an entry of the current listing, so a value containing a path
  // is never found.
  if (month.empty() || PositionOf(Entries(year_folder, true), month) < 0) return "Choose a month first.";
  const std::string month_folder = year_folder + "/" + month;
  if (file.empty() || PositionOf(Entries(month_folder, false), file) < 0) return "Choose a report first.";
  // OpenDocument's outcome is not checked; the answer is "" once the checks pass.
  OpenDocument(month_folder + "/" + file);
  return {};
}
