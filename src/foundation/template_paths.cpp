/*
 * Maps each TemplateKind to its file filter and folder through a table indexed by enum value. It
 * also turns a template name into a path by trying a fixed list of places in order. The alternate
 * root is shared state guarded by its own mutex; the override folder comes from State(). The order
 * tried is: the override folder's kind folder (only for kinds marked override_first), the local
 * kind folder (or the alternate root's copy of it), the alternate root's "config", then the local
 * "config".
 */
#include "foundation/template_paths.h"


#include <mutex>

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

struct KindInfo {
  const char* filter;
  const char* folder;
  bool override_first;  // a file the clients read: the override folder's copy is the live one
};

// Rows must stay in the order TemplateKind declares, because the enum value is used directly as
// the index.
const KindInfo& Info(TemplateKind kind) {
  static const KindInfo kInfo[] = {
      {"*.tpl", "ReportTemplates", false}, {"*.usr", "UserFieldTemplates", true},
      {"*.lbl", "LabelTemplates", false},  {"*.qrt", "QRTemplates", false},
      {"*.bit", "BIT", false},             {"*.scnd", "SystemCondition", true},
      {"*.ini", "Database", false},        {"*.pxe", "PXE", true},
      {"*.pvg", "Privileges", false},
  };
  return kInfo[static_cast<int>(kind)];
}

std::mutex alternate_mutex;
std::string alternate_root;

// Returns a copy taken under the lock, so a search uses one value throughout even if the root is
// changed at the same time.
std::string AlternateRoot() {
  std::lock_guard<std::mutex> lock(alternate_mutex);
  return alternate_root;
}

// For example, ("PXE", "a.pxe") gives "PXE\a.pxe", a folder that already ends in a slash gets no
// second one, and an empty folder gives just the name.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  char last = folder.back();
  return (last == '\\' || last == '/') ? folder + name : folder + "\\" + name;
}

// Logs which step (0 to 3) found the file, then stores the path and returns true.
bool Found(int step, const std::string& path, std::string& out_path) {
  WriteLogF(0, "FindTemplateFilePath - outpath %d =  %s\n", step, path.c_str());
  out_path = path;
  return true;
}

}  // namespace

const char* TemplateFilter(TemplateKind kind) { return Info(kind).filter; }
const char* TemplateFolderName(TemplateKind kind) { return Info(kind).folder; }

void SetAlternateConfigRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(alternate_mutex);
  alternate_root = root;
}

bool FindTemplateFilePath(const std::string& name, TemplateKind kind, std::string& out_path,
                          std::string* out_filter) {
  const KindInfo& info = Info(kind);
  const std::string root = AlternateRoot();
  const std::string& override_folder = State().override_folder;
  const std::string override_kind_folder =
      info.override_first && !override_folder.empty() ? Join(override_folder, info.folder) : std::string();

  // The server folder is the working folder, so the kind's folder (and the privilege
  // folder, which is a path of its own) is relative to it.
  std::string folder = info.folder;
  // The alternate root's kind folder is used only when the local one does not exist.
  if (!fs::IsDirectory(folder) && !root.empty() && fs::IsDirectory(Join(root, info.folder))) {
    folder = Join(root, info.folder);
  }

  if (name.empty()) {
    // With no name, the override folder's kind folder is preferred when it exists.
    if (!override_kind_folder.empty() && fs::IsDirectory(override_kind_folder)) folder = override_kind_folder;
    WriteLogF(0, "FindTemplateFilePath - base_path =  %s\n", folder.c_str());
    out_path = folder;
    if (out_filter) *out_filter = info.filter;
    return true;
  }

  out_path.clear();
  if (!fs::IsPlainFileName(name)) {
    WriteLogF(0, "FindTemplateFilePath - refused name '%s'\n", name.c_str());
    return false;
  }
  std::string file = name;
  // Skips the filter's '*', so "report" becomes "report.tpl" for report templates.
  if (file.find('.') == std::string::npos) file += info.filter + 1;

  WriteLogF(0, "FindTemplateFilePath - base_path =  %s\n", folder.c_str());
  // Each step needs a non-empty file; an empty file does not stop the search, which moves on to
  // the next place.
  if (!override_kind_folder.empty() && fs::IsNonEmptyFile(Join(override_kind_folder, file))) {
    return Found(0, Join(override_kind_folder, file), out_path);
  }
  if (fs::IsDirectory(folder) && fs::IsNonEmptyFile(Join(folder, file))) return Found(1, Join(folder, file), out_path);
  if (!root.empty() && fs::IsNonEmptyFile(Join(Join(root, "config"), file))) {
    return Found(2, Join(Join(root, "config"), file), out_path);
  }
  if (fs::IsNonEmptyFile(Join("config", file))) return Found(3, Join("config", file), out_path);
  return false;
}

std::string ProfileNameOf(const std::string& path) {
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is kept;
  // "db\Main.INI" gives "Main".
  std::string name = path.substr(path.find_last_of("\\/") + 1);
  if (fs::EndsWithIgnoreCase(name, ".ini")) name.resize(name.size() - 4);
  return name;
}
