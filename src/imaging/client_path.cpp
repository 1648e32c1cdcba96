// The client-side form of a path inside the override folder: the clients reach that folder as
// drive Y:, so a file there is stored as "Y:\" and its path below the folder.
#include <filesystem>
#include <system_error>
#include <vector>

#include "imaging/imaging_files.h"
#include "platform/fs.h"

namespace {

// One name of a canonical path, and whether it exists (a name below a missing one does not).
struct PathName {
  std::string name;
  bool exists = false;
};

// The absolute path's names with every link and ".." resolved (for the part that exists) and
// the rest normalised, so a path can only be judged by where it really leads. Empty on
// failure.
std::vector<PathName> CanonicalNames(const std::string& text) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(fs::Resolve(text), error);
  if (error) return {};
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  if (error) return {};
  std::vector<PathName> names;
  std::filesystem::path walked = canonical.root_path();
  bool exists = true;
  for (const std::filesystem::path& part : canonical.relative_path()) {
    if (part.empty()) continue;  // a trailing separator
    walked /= part;
    exists = exists && std::filesystem::exists(std::filesystem::symlink_status(walked, error));
    names.push_back(PathName{part.string(), exists});
  }
  if (names.empty()) names.push_back(PathName{"", true});  // the root itself
  return names;
}

// Names that both exist are the same folder only when they are equal; a name that does not
// exist yet is matched ignoring case, as the clients' file system would match it.
bool SameName(const PathName& a, const PathName& b) {
  if (a.exists && b.exists) return a.name == b.name;
  return fs::EqualsIgnoreCase(a.name, b.name);
}

bool IsClientDrivePath(const std::string& text) {
  return text.size() >= 3 && (text[0] == 'Y' || text[0] == 'y') && text[1] == ':' && text[2] == '\\';
}

}  // namespace

std::optional<std::string> ClientSidePath(const std::string& override_folder, const std::string& path) {
  if (IsClientDrivePath(path)) return path;
  if (override_folder.empty() || path.empty()) return std::nullopt;
  std::vector<PathName> folder = CanonicalNames(override_folder);
  const std::vector<PathName> chosen = CanonicalNames(path);
  if (folder.empty() || chosen.empty()) return std::nullopt;
  if (folder.size() == 1 && folder[0].name.empty()) folder.clear();  // the override folder is the root
  // Inside means below the folder's last name: "MERVO_override2" is not inside "MERVO_override".
  if (chosen.size() < folder.size()) return std::nullopt;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (!SameName(folder[i], chosen[i])) return std::nullopt;
  }
  std::string below;
  for (size_t i = folder.size(); i < chosen.size(); ++i) {
    if (chosen[i].name.empty()) continue;
    if (!below.empty()) below += '\\';
    below += chosen[i].name;
  }
  return "Y:\\" + below;
}
