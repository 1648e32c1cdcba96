// Finding, reading and writing profile files in the "Database" template folder.
#include <sys/stat.h>

#include "database/db_profile.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

// The maker's hosted asset-tracking service: its profiles always point at the hosted
// database with the hosted account, whatever the operator typed.
constexpr const char* kHostedNames[] = {"NOVAQ", "Novaq", "NovaQ"};
// Connection values forced onto any profile whose SERVER names the hosted service, applied only
// when it is saved and not when it is loaded.
constexpr int kHostedPort = 3306;
constexpr const char* kHostedServer = "Novaq.hosted.example";
constexpr const char* kHostedUser = "hb_hosted";
constexpr const char* kHostedPassword = "Hb2025host";

// Either separator counts, so "Database\a.ini" and "sub/a.ini" are both treated as paths.
bool HasFolder(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }

// Text after the last separator; with none, npos + 1 wraps to 0 and the whole name is returned.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("\\/") + 1); }

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(fs::Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Clients name profiles by their path in the override folder, so that folder starts as a
// copy of the server's own profiles. Only the files are copied: sub-folders hold the
// server's working data, not profiles.
void FillOverrideDatabaseFolder() {
  const std::string& override_folder = State().override_folder;
  // Nothing happens without an override folder, or when its Database copy already exists: the copy
  // is made once, and later edits to the server's profiles do not reach it here.
  if (override_folder.empty() || !fs::IsDirectory(override_folder)) return;
  const std::string target = override_folder + "Database";
  const char* source = TemplateFolderName(TemplateKind::kDatabase);
  if (fs::IsDirectory(target) || !fs::IsDirectory(source)) return;
  // On failure nothing is copied, and the next load tries again because the target still does not
  // exist.
  if (!fs::CreateDirectories(target)) return;
  for (const std::string& name : fs::ListSorted(source)) {
    std::string from = std::string(source) + "\\" + name;
    std::string bytes;
    if (!IsRegularFile(from) || !fs::ReadFile(from, bytes)) continue;
    if (!fs::SaveFile(target + "\\" + name, bytes)) WriteLogF(0, "Could not copy %s to %s\n", from.c_str(), target.c_str());
  }
}

// A path to an existing file is used as given; otherwise only its last part is looked up among the
// Database templates.
bool FindProfile(const std::string& name, std::string& path) {
  if (HasFolder(name)) {
    if (IsRegularFile(name)) {
      path = name;
      return true;
    }
    return FindTemplateFilePath(BaseName(name), TemplateKind::kDatabase, path);
  }
  return FindTemplateFilePath(name, TemplateKind::kDatabase, path);
}

}  // namespace

bool IsHostedService(const std::string& server) {
  for (const char* name : kHostedNames) {
    // A case-sensitive substring match against each spelling, anywhere in SERVER.
    if (server.find(name) != std::string::npos) return true;
  }
  return false;
}

// Refreshes the override copy before each lookup. On failure it returns 0 and leaves `profile` and
// `found_path` as they were.
int LoadDatabaseConfig(const std::string& name, DatabaseProfile& profile, std::string* found_path) {
  FillOverrideDatabaseFolder();
  std::string path;
  if (name.empty() || !FindProfile(name, path)) {
    WriteLogF(0, "\nCould not find template '%s' of type DATABASE\n\n", name.c_str());
    return 0;
  }
  WriteLogF(0, "LoadDatabaseConfigThread() - Loading : %s\n", path.c_str());
  std::string text;
  if (!fs::ReadText(path, text)) {
    WriteLog("DatabaseBusy released : Can not open file\n", 0);
    return 0;
  }
  if (text.empty()) {
    WriteLogF(0, "DatabaseBusy released : zero file size for %s\n", path.c_str());
    return 0;
  }
  profile = ParseDatabaseProfile(text);
  if (found_path) *found_path = path;
  return 1;
}

bool SaveDatabaseConfig(const DatabaseProfile& profile, const std::string& file_name) {
  if (file_name.empty()) return false;
  std::string path = file_name;
  // The suffix check ignores case, so "Shop.INI" stays as it is, while "Shop" becomes "Shop.ini"
  // in the Database folder.
  if (!fs::EndsWithIgnoreCase(path, ".ini")) path += ".ini";
  if (!HasFolder(path)) path = std::string(TemplateFolderName(TemplateKind::kDatabase)) + "\\" + path;
  // Works on a copy, so the caller's profile keeps what the operator typed.
  DatabaseProfile saved = profile;
  if (IsHostedService(saved.server)) {
    saved.port = kHostedPort;
    saved.server = kHostedServer;
    saved.user = kHostedUser;
    saved.password = kHostedPassword;
  }
  fs::CreateDirectories(path.substr(0, path.find_last_of("\\/")));
  if (!fs::SaveText(path, FormatDatabaseProfile(saved))) {
    WriteLogF(0, "SaveDatabaseConfig: could not write %s\n", path.c_str());
    return false;
  }
  return true;
}
