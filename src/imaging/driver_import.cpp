#include "imaging/driver_import.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "imaging/driver_cab.h"
#include "imaging/driver_index.h"
#include "imaging/driver_index_file.h"
#include "imaging/driver_inf.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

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
  // The file-system path of each INF whose record the walk appended: the copy works on
  // these, never on the records' path texts (cut to their limit, joined with "\").
  std::vector<std::string> inf_files = {};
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
    if (name.find('\\') != std::string::npos) {
      // "\" separates the names of a path text: such a name would later read as two.
      WriteLogF(0, "  Skipped %s: a name holding \"\\\" cannot be kept in the repository\n",
                JoinText(text, name).c_str());
      continue;
    }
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
      if (ParseDriverInf(full, inf_text, package_time, walk.reindex, walk.records)) walk.inf_files.push_back(full);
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

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Copies each new package into "WIM\Drivers\<manufacturer>\<N>" (a number whose folder
// does not exist yet) and points the records of its folder there. Stops between packages
// when the server stops: the records not copied are dropped, so the index names only what
// the repository holds. Returns the number of files that could not be copied.
int CopyNewPackages(DriverIndex& index, size_t first_new, const std::vector<std::string>& inf_files,
                    const std::string& override_folder, const DriverProgress& progress) {
  int failures = 0;
  for (size_t i = first_new; i < index.records.size(); ++i) {
    DriverRecord& record = index.records[i];
    if (record.to_copy == 0) continue;
    if (State().stop) {
      Report(progress, "Import stopped: the packages not yet copied are left out");
      break;
    }
    const std::string& inf_file = inf_files[i - first_new];
    const std::string source = inf_file.substr(0, inf_file.rfind('/'));
    const std::string source_text = record.inf_path.substr(0, record.inf_path.find_last_of("\\/"));
    const std::string maker = ManufacturerFolderName(record.manufacturer);
    int number = index.directories + 1;
    std::string package = maker + "\\" + std::to_string(number);
    while (Exists(fs::Resolve(override_folder + "WIM\\Drivers\\" + package))) {
      WriteLogF(0, "  %sWIM\\Drivers\\%s already exists: the package takes the next number\n",
                override_folder.c_str(), package.c_str());
      package = maker + "\\" + std::to_string(++number);
    }
    const std::string target = override_folder + "WIM\\Drivers\\" + package;
    Show(progress, "Copying  " + target);
    failures += CopyFolderTree(source, source_text, target);
    index.directories = number;
    const std::string new_folder = "WIM\\Drivers\\" + package;
    for (size_t j = i; j < index.records.size(); ++j) {
      const std::string& file = inf_files[j - first_new];
      DriverRecord& later = index.records[j];
      if (later.to_copy == 0 || file.compare(0, source.size() + 1, source + "/") != 0) continue;
      std::string below = file.substr(source.size());
      ToBackslashes(below);
      later.inf_path = (new_folder + below).substr(0, kDriverFieldLimit);
      later.to_copy = 0;
    }
  }
  size_t kept = first_new;
  for (size_t i = first_new; i < index.records.size(); ++i) {
    if (index.records[i].to_copy != 0) continue;
    if (kept != i) index.records[kept] = std::move(index.records[i]);
    ++kept;
  }
  index.records.resize(kept);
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

// The end shared by import and reindex: class lists, time, save, and the new index in force.
void Finish(DriverIndex index, int64_t started, const DriverProgress& progress, DriverRunSummary& summary) {
  BuildClassLists(index);  // the IDs upper-cased first, so the published index is the saved one
  index.parsed_time = DriverElapsedText(SteadyNowMs() - started);
  const std::string text = "Driver Repository Imported in: " + index.parsed_time + "    Saving.... ";
  Show(progress, text);
  summary.saved = SaveDriverIndex(index);
  PublishDriverIndex(std::make_shared<const DriverIndex>(std::move(index)));
  summary.published = true;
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

// Keeps the index file as "config\driver_files.txt_pre_reindex.txt" (none: nothing to keep).
// False, logged, when the file is there but cannot be read or the copy cannot be written.
bool BackUpIndexFile() {
  std::string bytes;
  const DriverIndexFileState state = ReadDriverIndexBytes(bytes);
  if (state == DriverIndexFileState::kMissing) return true;
  if (state == DriverIndexFileState::kUnreadable) {
    WriteLogF(0, "Cannot read %s to keep it as %s: the index was not reindexed\n", kDriverIndexPath,
              kDriverIndexBackupPath);
    return false;
  }
  if (fs::SaveFile(kDriverIndexBackupPath, bytes)) return true;
  WriteLogF(0, "Cannot write %s: the index was not reindexed\n", kDriverIndexBackupPath);
  return false;
}

// One import or reindex at a time: the in-process lock first, then a lock file beside the
// index, so that `hbserver drivers` and a server on the same folder never change the
// repository at once. A second run is turned away at once, as is one during the start-up load.
class RunLock {
 public:
  RunLock() : running_(DriverRunMutex(), std::try_to_lock) {
    if (!running_.owns_lock()) return;
    fs::CreateDirectories("config");
    const std::string path = fs::Resolve(kDriverIndexLockPath);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
      WriteLogF(0, "Cannot open %s: %s\n", kDriverIndexLockPath, std::strerror(errno));
    } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      WriteLogF(0, "%s is held: another import or reindex of this folder runs\n", kDriverIndexLockPath);
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RunLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  std::unique_lock<std::mutex> running_;
  int fd_ = -1;
};

// The index an import adds to: the file as it is now (another process may have changed
// it), or the index in force when there is no file. False when the file cannot be read.
bool ImportBase(DriverIndex& index, const DriverProgress& progress) {
  switch (ReadDriverIndexFile(index)) {
    case DriverIndexFileState::kLoaded:
      return true;
    case DriverIndexFileState::kMissing:
      index = *DriverIndexSnapshot();
      return true;
    case DriverIndexFileState::kUnreadable:
      break;
  }
  Show(progress, FormatText("FAILED: %s cannot be read (see the log): nothing was imported", kDriverIndexPath));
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
  DriverRunSummary local;
  DriverRunSummary& result = summary != nullptr ? *summary : local;
  result = {};
  const std::string override_folder = State().override_folder;
  if (!HaveOverrideFolder(override_folder, "drivers imported", progress)) {
    result.no_override_folder = true;
    return 0;
  }
  RunLock lock;
  if (!lock.Held()) return -1;
  const int64_t started = SteadyNowMs();
  DriverIndex index;
  if (!ImportBase(index, progress)) {
    result.unreadable_index = true;
    return 0;
  }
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
  result.copy_failures = CopyNewPackages(index, first_new, walk.inf_files, override_folder, progress);
  result.records = static_cast<int>(index.records.size() - first_new);
  Finish(std::move(index), started, progress, result);
  return result.records;
}

int ReindexDrivers(const DriverProgress& progress, DriverRunSummary* summary) {
  DriverRunSummary local;
  DriverRunSummary& result = summary != nullptr ? *summary : local;
  result = {};
  const std::string override_folder = State().override_folder;
  if (!HaveOverrideFolder(override_folder, "reindex", progress)) {
    result.no_override_folder = true;
    return 0;
  }
  RunLock lock;
  if (!lock.Held()) return -1;
  const int64_t started = SteadyNowMs();
  const std::string root = override_folder + "WIM\\drivers";
  Report(progress, "Reindexing " + root + " ...");
  const std::string path = fs::Resolve(root);
  if (!fs::IsDirectory(path)) {
    result.unreadable_folder = true;
    Report(progress, "No driver repository at " + root + ": the index is left as it is");
    return 0;
  }
  DriverIndex index;
  Walk walk{WalkKind::kInf, true, progress, index.records};
  WalkDriverFolder(path, root, walk, 0);
  index.directories = HighestPackageNumber(index.records);
  result.records = static_cast<int>(index.records.size());
  if (!BackUpIndexFile()) {
    result.unreadable_index = true;
    Show(progress, FormatText("Cannot keep %s as %s (see the log): the index was not reindexed", kDriverIndexPath,
                              kDriverIndexBackupPath));
    return 0;
  }
  Finish(std::move(index), started, progress, result);
  return result.records;
}
