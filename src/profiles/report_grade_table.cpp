#include "profiles/report_grade_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

// Smallest file that can hold a grade list: anything of 19 bytes or fewer is refused.
constexpr size_t kMinReportGradeFileBytes = 20;

// Identity of a file as loaded: a table answers without reading while all of it matches.
struct FileStamp {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileStamp& o) const {
    return path == o.path && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

struct ReportGradeTable {
  FileStamp file;
  std::shared_ptr<const ReportGradeNames> grades;
};

std::mutex tables_lock;
ReportGradeTable tables[2];  // [1] ATA, [0] every other drive

// A log may name its grade file with the client's folder ("config\X.grd"): only the name
// after the last separator counts, looked up in the server's own folders.
std::string LastName(const std::string& value) {
  const size_t cut = value.find_last_of("\\/");
  return cut == std::string::npos ? value : value.substr(cut + 1);
}

// A grade file's name: no "..", no drive colon, no control characters.
bool IsBaseName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find("..") != std::string::npos) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

std::string GradeFileName(const std::string& name) {
  if (name.find(".grd") != std::string::npos || name.find(".GRD") != std::string::npos) return name;
  return name + ".grd";
}

// The file in the override folder's "Config", else in the server folder's "config".
std::optional<std::string> FindGradeFile(const std::string& file) {
  std::vector<std::string> folders;
  const ProcessState& state = State();
  if (!state.override_folder.empty()) folders.push_back(state.override_folder + "Config");
  folders.push_back(state.server_folder.empty() ? std::string("config") : state.server_folder + "/config");
  for (const std::string& folder : folders) {
    std::optional<std::string> path = fs::ResolveUnder(folder, file);
    if (path && fs::Exists(*path)) return path;
  }
  return std::nullopt;
}

// The identity of the file at `path` as it stands now; nothing when it is gone.
std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{path, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The text of a grade file: a regular file of more than 19 and at most 64 KiB bytes.
std::optional<std::string> ReadGradeFile(const std::string& path) {
  std::string text;
  if (!fs::ReadFile(path, text, kMaxReportGradeFileBytes) || text.size() < kMinReportGradeFileBytes) {
    return std::nullopt;
  }
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::shared_ptr<const ReportGradeNames> LoadFailed() {
  WriteLog("-- done (error)\n", 0);
  return nullptr;
}

}  // namespace

ReportGradeNames ParseReportGradeNames(const std::string& text) {
  int count = 0;
  GetIniValue(text, "[GRADES]", "COUNT", count);
  count = std::clamp(count, 0, kMaxReportGrades);
  ReportGradeNames names;
  for (int n = 0; n < count; ++n) {
    std::string name;
    GetIniValue(text, FormatText("[GRADE_%d]", n), "NAME", name, 99);
    names.push_back(name);
  }
  return names;
}

std::shared_ptr<const ReportGradeNames> LoadReportGradeTable(const std::string& name, bool ata) {
  const std::string file = LastName(name);
  if (!IsBaseName(file)) return LoadFailed();
  std::optional<std::string> path = FindGradeFile(GradeFileName(file));
  if (!path) return LoadFailed();

  std::lock_guard<std::mutex> hold(tables_lock);
  ReportGradeTable& table = tables[ata ? 1 : 0];
  std::optional<FileStamp> stamp = StampOf(*path);
  if (!stamp) return LoadFailed();
  if (table.grades && table.file == *stamp) return table.grades;
  std::optional<std::string> text = ReadGradeFile(*path);
  if (!text) return LoadFailed();
  table.grades = std::make_shared<const ReportGradeNames>(ParseReportGradeNames(*text));
  table.file = *stamp;
  return table.grades;
}

int GradePosition(const ReportGradeNames* grades, const std::string& grade, const std::string& health_score) {
  if (!grade.empty() && grades != nullptr) {
    auto hit = std::find(grades->begin(), grades->end(), grade);
    if (hit != grades->end()) return static_cast<int>(hit - grades->begin());
  }
  if (grade.find("SelfDiag") != std::string::npos) return 1000;
  double score = std::strtod(health_score.c_str(), nullptr);
  if (!std::isfinite(score)) score = 0;
  // Held well inside int so that no score can overflow the position.
  score = std::clamp(std::trunc(score), -1e6, 1e6);
  return 500 - static_cast<int>(score);
}

int GradePositionOfLog(const std::string& grade_file, const std::string& grade, int ata_version,
                       const std::string& health_score, size_t grade_length) {
  std::shared_ptr<const ReportGradeNames> grades;
  if (!grade_file.empty()) grades = LoadReportGradeTable(grade_file, ata_version != 0);
  if (!grades) return GradePosition(nullptr, grade, health_score);
  ReportGradeNames cut;
  for (const std::string& name : *grades) cut.push_back(name.substr(0, grade_length));
  return GradePosition(&cut, grade, health_score);
}
