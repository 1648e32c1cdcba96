/*
 * Builds the list of downloads that the updates window shows, and carries out the ones chosen. A
 * fixed table of server files is turned into DownloadItem rows: each row's Place picks its local
 * folder, and its address is on the configured download server. The Updates.ini rows follow the
 * fixed ones. CheckForUpdates compares each row with its web copy, marks it newer, ignored or
 * current, and builds the window's lines and status. ApplyUpdates takes indices into that same
 * rows vector, and both loops stop early once the server's stop flag is set.
 */
#include "updates/update_catalogue.h"

#include <algorithm>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "updates/compare_file.h"
#include "updates/download_update.h"
#include "updates/updates_settings.h"

namespace {

// Where a fixed row lands locally: FolderOf turns each value into a folder text, and IsClientBuild
// tests for the three client values.
enum class Place { kServer, kUpdates, kClientX86, kClientX64, kClientArm64, kTftpX64, kTftpArm64, kTftpX86 };

// One entry of the fixed catalogue: the name shown, the path below the download server, the local
// place, and the local file name when it differs from the shown one.
struct FixedRow {
  const char* display;
  const char* path;
  Place place;
  const char* file;  // nullptr: the display name
};

// This order is the order of the window's first rows. The three client builds all use the local
// name mervox.exe and differ only in folder, so each architecture is compared with its own copy.
constexpr FixedRow kFixedRows[] = {
    {"Notice_HBSERVER.txt", "/software/Notice_HBSERVER.txt", Place::kServer, nullptr},
    {"HBwin.upd", "/software/updates/HBwin.upd", Place::kUpdates, nullptr},
    {"PXE_override.upd", "/software/updates/PXE_override.upd", Place::kUpdates, nullptr},
    {"PXE_TFTP.upd", "/software/updates/PXE_TFTP.upd", Place::kUpdates, nullptr},
    {"mervox.exe", "/software/mervox.exe", Place::kClientX86, "mervox.exe"},
    {"mervox_64.exe", "/software/mervox_64.exe", Place::kClientX64, "mervox.exe"},
    {"mervox_arm64.exe", "/software/mervox_arm64.exe", Place::kClientArm64, "mervox.exe"},
    {"boot_11_x64.wim", "/software/boot_11_x64.wim", Place::kTftpX64, nullptr},
    {"boot_11_x64_base.wim", "/software/boot_11_x64_base.wim", Place::kTftpX64, nullptr},
    {"boot_11_arm64.wim", "/software/boot_11_arm64.wim", Place::kTftpArm64, nullptr},
    {"boot_10_x64.wim", "/software/boot_10_x64.wim", Place::kTftpX64, nullptr},
    {"boot_10_x64_oem.wim", "/software/boot_10_x64_oem.wim", Place::kTftpX64, nullptr},
    {"boot_10_x64_wifi.wim", "/software/boot_10_x64_wifi.wim", Place::kTftpX64, nullptr},
    {"boot_10_x64_server.wim", "/software/boot_10_x64_server.wim", Place::kTftpX64, nullptr},
    {"boot_10_x64_minimal.wim", "/software/boot_10_x64_minimal.wim", Place::kTftpX64, nullptr},
    {"boot_81_x86.wim", "/software/boot_81_x86.wim", Place::kTftpX86, nullptr},
};

bool IsClientBuild(Place place) {
  return place == Place::kClientX86 || place == Place::kClientX64 || place == Place::kClientArm64;
}

std::string FolderOf(Place place, const std::string& override_folder) {
  switch (place) {
    case Place::kServer: return "";
    case Place::kUpdates: return "updates";
    case Place::kClientX86: return override_folder + "updates\\x86";
    case Place::kClientX64: return override_folder + "updates\\x64";
    case Place::kClientArm64: return override_folder + "updates\\arm64";
    case Place::kTftpX64: return "TFTP\\x64\\sources";
    case Place::kTftpArm64: return "TFTP\\arm64\\sources";
    case Place::kTftpX86: return "TFTP\\x86\\sources";
  }
  return "";
}

// The local file of a row as a path text ("" folder: the server folder).
std::string LocalPath(const DownloadItem& row) {
  if (row.folder.empty()) return row.file;
  const char last = row.folder.back();
  // A separator is added only when the folder does not already end in one, so "updates" and
  // "updates\\" with "HBwin.upd" both give "updates\\HBwin.upd".
  return last == '\\' || last == '/' ? row.folder + row.file : row.folder + "\\" + row.file;
}

// The test is on the local file name with case ignored, so an Updates.ini row whose name ends in
// ".upd" counts as a package too.
bool IsPackage(const DownloadItem& row) { return fs::EndsWithIgnoreCase(row.file, ".upd"); }

}  // namespace

std::vector<DownloadItem> BuildUpdateCatalogue() {
  const std::string host = GetHosts().download_server;
  const std::string override_folder = State().override_folder;
  // Client builds are listed only when the override folder is set and resolves to an existing
  // directory; otherwise all three client rows are left out.
  const bool clients = !override_folder.empty() && fs::IsDirectory(fs::Resolve(override_folder));
  std::vector<DownloadItem> rows;
  for (const FixedRow& fixed : kFixedRows) {
    if (IsClientBuild(fixed.place) && !clients) continue;
    DownloadItem row;
    row.address = "http://" + host + fixed.path;
    row.folder = FolderOf(fixed.place, override_folder);
    row.file = fixed.file != nullptr ? fixed.file : fixed.display;
    row.display = fixed.display;
    rows.push_back(row);
  }
  for (const UpdateRow& extra : GetUpdatesSettings().rows) {
    DownloadItem row;
    row.address = extra.download;
    row.folder = extra.local;
    row.file = extra.name;
    row.display = extra.display;
    rows.push_back(row);
  }
  return rows;
}

UpdatesList CheckForUpdates() {
  WriteLog("Checking available downloads...\n", 0);
  if (GetHosts().download_server.empty()) {
    WriteLog("No DOWNLOAD_SERVER in config/hosts.ini: the fixed downloads can not be checked\n", 0);
  }
  const std::vector<std::string> ignore = GetUpdatesSettings().ignored;
  UpdatesList list;
  list.rows = BuildUpdateCatalogue();
  list.ignored = ignore.size();
  for (size_t i = 0; i < list.rows.size(); ++i) {
    DownloadItem& row = list.rows[i];
    // A server that is ending has nobody left to show the list to: the rest are not compared.
    if (State().stop.load()) break;
    WebComparison compared;
    // Only a result of 1 counts as newer; any other result leaves state 0, but the comparison
    // texts are still copied.
    const bool newer = CompareFileToWeb(LocalPath(row), row.address, compared) == 1;
    row.web_text = compared.web_text;
    row.web_size = compared.web_size;
    row.local_text = compared.local_text;
    // The match against the ignore list is exact and case-sensitive on the display name; a match
    // gives state 2, and no match gives state 1.
    if (newer) row.state = std::find(ignore.begin(), ignore.end(), row.display) != ignore.end() ? 2 : 1;
    // A row without a display name is compared but gets no line, so it can never be chosen;
    // line_rows is what maps each line back to its row index.
    if (row.display.empty()) continue;
    if (row.state != 0) {
      // Both state 1 and state 2 get the star and the web text, but only state 1 is preselected
      // and counted, so an ignored newer row shows "*" yet stays unselected.
      list.lines.push_back(FormatText("*  %-28s %-12s -> %s", row.display.c_str(), row.local_text.c_str(),
                                      row.web_text.c_str()));
    } else {
      list.lines.push_back(FormatText("   %-28s %-12s", row.display.c_str(), row.local_text.c_str()));
    }
    list.line_rows.push_back(i);
    list.preselected.push_back(row.state == 1);
    if (row.state == 1) ++list.recommended;
  }
  list.status = list.recommended > 0 ? FormatText("%d updates recommended", list.recommended)
                                     : std::string("All files are up-to-date");
  if (list.ignored > 0) list.status += FormatText("  / %zu ignored", list.ignored);
  WriteLog(list.status + "\n", 0);
  return list;
}

UpdatesOutcome ApplyUpdates(const UpdatesList& list, const std::vector<size_t>& rows,
                            const std::function<void(const std::string&)>& progress,
                            const DownloadProgress& download) {
  UpdatesOutcome outcome;
  // Each index counts in chosen before it is checked, so an index past the end raises chosen but
  // never in_place.
  for (size_t index : rows) {
    if (State().stop.load()) {
      outcome.stopped = true;
      break;
    }
    ++outcome.chosen;
    if (index >= list.rows.size()) {
      WriteLogF(0, "ApplyUpdates: no row %zu\n", index);
      continue;
    }
    const DownloadItem& row = list.rows[index];
    // Packages replace the running server's own files: only the installer may put them in.
    if (IsPackage(row)) {
      outcome.run_installer = true;
      ++outcome.in_place;
      continue;
    }
    if (progress) progress(FormatText("Downloading %s", row.display.c_str()));
    if (DownloadUpdate(row.address, row.file, row.folder, download) == 1) ++outcome.in_place;
  }
  // A download cut off by the end of the server is no failure to report.
  if (State().stop.load()) outcome.stopped = true;
  return outcome;
}
