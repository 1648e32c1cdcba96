#include "imaging/driver_import.h"

#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "imaging/driver_cab.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_inf.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

// One import or reindex at a time; a second is turned away at once.
std::mutex g_running;

// CABs inside CABs are expanded down to this depth.
constexpr int kMaxCabDepth = 16;

constexpr const char* kCabBanner =
    "\n===============================================\nExtracting CAB files\n"
    "===============================================\n";
constexpr const char* kInfBanner =
    "\n===============================================\nImporting INF files\n"
    "===============================================\n";
constexpr const char* kCompletedBanner =
    "\n===============================================\nCompleted\n"
    "===============================================\n\n";

enum class WalkKind { kInf, kCab };

struct Walk {
  WalkKind kind;
  bool reindex;
  const DriverProgress& progress;
  std::vector<DriverRecord>& records;
  int cab_failures = 0;
};

void Show(const DriverProgress& progress, const std::string& text) {
  if (progress) progress(text);
}

// Log line and status line at once.
void Report(const DriverProgress& progress, const std::string& text) {
  WriteLog(text + "\n", 0);
  Show(progress, text);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string JoinText(const std::string& folder, const std::string& name) {
  return !folder.empty() && IsSeparator(folder.back()) ? folder + name : folder + "\\" + name;
}

// Where ".cab" or ".CAB" starts in a file name (npos for none).
size_t CabExtension(const std::string& name) {
  size_t at = name.find(".cab");
  return at != std::string::npos ? at : name.find(".CAB");
}

bool IsInf(const std::string& name) {
  return name.find(".inf") != std::string::npos || name.find(".INF") != std::string::npos;
}

// A regular file, or a link to one; folders are reported as such only when they are no link.
bool IsFile(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return true;
  struct stat target;
  return S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
}

void WalkDriverFolder(const std::string& path, const std::string& text, Walk& walk, int cab_depth);

void ExpandCab(const std::string& folder, const std::string& folder_text, const std::string& name, Walk& walk,
               int cab_depth, std::set<std::string>& expanded) {
  const std::string cab_text = JoinText(folder_text, name);
  Report(walk.progress, "  Expanding " + cab_text);
  const size_t cut = CabExtension(name);
  if (cut == 0) {
    WriteLogF(0, "  Cannot expand %s: no name before the extension\n", cab_text.c_str());
    ++walk.cab_failures;
    return;
  }
  const std::string base = name.substr(0, cut);
  if (!ExpandCabFile(folder + "/" + name, folder + "/" + base)) {
    ++walk.cab_failures;
    return;
  }
  expanded.insert(base);
  if (cab_depth >= kMaxCabDepth) {
    WriteLogF(0, "  CABs inside %s not expanded: nested deeper than %d\n", cab_text.c_str(), kMaxCabDepth);
    return;
  }
  WalkDriverFolder(folder + "/" + base, JoinText(folder_text, base), walk, cab_depth + 1);
}

// Walks `path` (the file system's name of the folder whose path text is `text`): the files
// of the folder first, then its sub-folders in name order ignoring case, so that a
// package's own INF comes before those in its sub-folders. Links to folders are not
// followed.
void WalkDriverFolder(const std::string& path, const std::string& text, Walk& walk, int cab_depth) {
  const int64_t package_time = FolderPackageTime(path);
  std::vector<std::string> folders;
  std::set<std::string> expanded;
  for (const std::string& name : fs::ListSorted(path)) {
    const std::string full = path + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      folders.push_back(name);
      continue;
    }
    if (!IsFile(full, st)) continue;
    if (walk.kind == WalkKind::kInf && IsInf(name)) {
      const std::string inf_text = JoinText(text, name);
      Report(walk.progress, "  Importing " + inf_text);
      ParseDriverInf(full, inf_text, package_time, walk.reindex, walk.records);
    } else if (walk.kind == WalkKind::kCab && CabExtension(name) != std::string::npos) {
      ExpandCab(path, text, name, walk, cab_depth, expanded);
    }
  }
  for (const std::string& name : folders) {
    if (expanded.count(name) != 0) continue;  // walked right after its expansion
    const std::string sub_text = JoinText(text, name);
    Report(walk.progress, "Searching " + sub_text);
    WalkDriverFolder(path + "/" + name, sub_text, walk, cab_depth);
  }
}

// A manufacturer as one folder name: separators and ':' become "_"; none gives "Unknown".
std::string ManufacturerFolder(const std::string& manufacturer) {
  std::string name = manufacturer;
  for (char& c : name) {
    if (IsSeparator(c) || c == ':') c = '_';
  }
  if (name.empty()) return "Unknown";
  if (name.find_first_not_of('.') == std::string::npos) return std::string(name.size(), '_');
  return name;
}

bool LiesIn(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && IsSeparator(path[folder.size()]);
}

// Copies each new package into "WIM\Drivers\<manufacturer>\<N>" and points the records of
// its folder there. Returns the number of files that could not be copied.
int CopyNewPackages(DriverIndex& index, size_t first_new, const std::string& override_folder,
                    const DriverProgress& progress) {
  int failures = 0;
  for (size_t i = first_new; i < index.records.size(); ++i) {
    DriverRecord& record = index.records[i];
    if (record.to_copy == 0) continue;
    const size_t cut = record.inf_path.find_last_of("\\/");
    if (cut == std::string::npos) continue;
    const std::string source = record.inf_path.substr(0, cut);
    const int number = index.directories + 1;
    const std::string package = ManufacturerFolder(record.manufacturer) + "\\" + std::to_string(number);
    const std::string target = override_folder + "WIM\\Drivers\\" + package;
    Show(progress, "Copying  " + target);
    failures += CopyFolderTree(source, target);
    index.directories = number;
    const std::string new_folder = "WIM\\Drivers\\" + package;
    record.inf_path = new_folder + "\\" + record.inf_path.substr(cut + 1);
    record.to_copy = 0;
    for (size_t j = i + 1; j < index.records.size(); ++j) {
      DriverRecord& later = index.records[j];
      if (!LiesIn(later.inf_path, source)) continue;
      later.to_copy = 0;
      later.inf_path = new_folder + later.inf_path.substr(source.size());
    }
  }
  return failures;
}

// The largest package number right after the third separator of the records' paths
// ("WIM\drivers\<manufacturer>\<N>\...").
int HighestPackageNumber(const std::vector<DriverRecord>& records) {
  int highest = 0;
  for (const DriverRecord& record : records) {
    const std::string& path = record.inf_path;
    int separators = 0;
    size_t at = 0;
    while (at < path.size() && separators < 3) {
      if (IsSeparator(path[at])) ++separators;
      ++at;
    }
    if (separators < 3 || at >= path.size() || path[at] < '0' || path[at] > '9') continue;
    long value = 0;
    for (; at < path.size() && path[at] >= '0' && path[at] <= '9' && value < 100000000; ++at) {
      value = value * 10 + (path[at] - '0');
    }
    if (value > highest) highest = static_cast<int>(value);
  }
  return highest;
}

std::string ElapsedText(std::chrono::steady_clock::time_point started) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  return FormatText("%02d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                    static_cast<int>(seconds % 60));
}

// The end shared by import and reindex: class lists, time, save, and the new index in force.
void Finish(DriverIndex index, std::chrono::steady_clock::time_point started, const DriverProgress& progress,
            DriverRunSummary& summary) {
  BuildClassLists(index);
  index.parsed_time = ElapsedText(started);
  const std::string text = "Driver Repository Imported in: " + index.parsed_time + "    Saving.... ";
  Show(progress, text);
  summary.saved = SaveDriverIndex(index);
  PublishDriverIndex(std::make_shared<const DriverIndex>(std::move(index)));
  Show(progress, text + (summary.saved ? "Complete" : FormatText("FAILED: %s could not be written", kDriverIndexPath)));
}

// Nothing in the repository can change without the override folder.
bool HaveOverrideFolder(const std::string& override_folder, const char* what, const DriverProgress& progress) {
  if (!override_folder.empty()) return true;
  Report(progress, FormatText("No %s: the override folder (MERVO_override beside the server folder, with its "
                              "OVERRIDE_TARGET file) was not found",
                              what));
  return false;
}

// Keeps the index in force as "config\driver_files.txt_pre_reindex.txt" (none: nothing to keep).
bool BackUpIndexFile() {
  std::string bytes;
  if (!fs::ReadFile(kDriverIndexPath, bytes)) return true;
  if (fs::SaveFile(kDriverIndexBackupPath, bytes)) return true;
  WriteLogF(0, "Cannot write %s: the index was not reindexed\n", kDriverIndexBackupPath);
  return false;
}

}  // namespace

int64_t FolderPackageTime(const std::string& folder) {
  int64_t newest = 0;
  for (const std::string& name : fs::ListSorted(folder)) {
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_mtime > newest) newest = st.st_mtime;
  }
  return newest;
}

int ExpandCabFiles(const std::string& folder, const DriverProgress& progress) {
  std::vector<DriverRecord> none;
  Walk walk{WalkKind::kCab, false, progress, none};
  WalkDriverFolder(fs::Resolve(folder), folder, walk, 0);
  return walk.cab_failures;
}

int ImportDrivers(const std::vector<std::string>& folders, bool extract_cab, const DriverProgress& progress,
                  DriverRunSummary* summary) {
  std::unique_lock<std::mutex> running(g_running, std::try_to_lock);
  if (!running.owns_lock()) return -1;
  DriverRunSummary result;
  const std::string override_folder = State().override_folder;
  if (!HaveOverrideFolder(override_folder, "drivers imported", progress)) {
    if (summary != nullptr) *summary = result;
    return 0;
  }
  const auto started = std::chrono::steady_clock::now();
  DriverIndex index = *DriverIndexSnapshot();
  const size_t first_new = index.records.size();
  Walk walk{WalkKind::kInf, false, progress, index.records};
  for (const std::string& folder : folders) {
    Show(progress, "Searching " + folder + " ...");
    const std::string path = fs::Resolve(folder);
    if (!fs::IsDirectory(path)) {
      result.unreadable_folder = true;
      Report(progress, "Cannot read the folder " + folder);
      continue;
    }
    if (extract_cab) {
      WriteLog(kCabBanner, 0);
      walk.kind = WalkKind::kCab;
      WalkDriverFolder(path, folder, walk, 0);
    }
    WriteLog(kInfBanner, 0);
    walk.kind = WalkKind::kInf;
    WalkDriverFolder(path, folder, walk, 0);
    WriteLog(kCompletedBanner, 0);
  }
  result.cab_failures = walk.cab_failures;
  result.copy_failures = CopyNewPackages(index, first_new, override_folder, progress);
  result.records = static_cast<int>(index.records.size() - first_new);
  Finish(std::move(index), started, progress, result);
  if (summary != nullptr) *summary = result;
  return result.records;
}

int ReindexDrivers(const DriverProgress& progress, DriverRunSummary* summary) {
  std::unique_lock<std::mutex> running(g_running, std::try_to_lock);
  if (!running.owns_lock()) return -1;
  DriverRunSummary result;
  const std::string override_folder = State().override_folder;
  if (!HaveOverrideFolder(override_folder, "reindex", progress)) {
    if (summary != nullptr) *summary = result;
    return 0;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::string root = override_folder + "WIM\\drivers";
  Report(progress, "Reindexing " + root + " ...");
  const std::string path = fs::Resolve(root);
  if (!fs::IsDirectory(path)) {
    result.unreadable_folder = true;
    Report(progress, "No driver repository at " + root + ": the index is left as it is");
    if (summary != nullptr) *summary = result;
    return 0;
  }
  DriverIndex index;
  Walk walk{WalkKind::kInf, true, progress, index.records};
  WalkDriverFolder(path, root, walk, 0);
  index.directories = HighestPackageNumber(index.records);
  result.records = static_cast<int>(index.records.size());
  if (!BackUpIndexFile()) {
    Show(progress, FormatText("Cannot write %s: the index was not reindexed", kDriverIndexBackupPath));
    if (summary != nullptr) *summary = result;
    return 0;
  }
  Finish(std::move(index), started, progress, result);
  if (summary != nullptr) *summary = result;
  return result.records;
}
