// The client-side form of a path inside the override folder: the clients reach that folder as
// drive Y:, so a file there is stored as "Y:\" and its path below the folder.
#include <filesystem>
#include <system_error>

#include "foundation/text_helpers.h"
#include "imaging/imaging_files.h"
#include "platform/fs.h"

namespace {

// The absolute path with every link and ".." resolved (for the part that exists) and the
// rest normalised, so a path can only be judged by where it really leads. "" on failure.
std::string CanonicalPath(const std::string& text) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(fs::Resolve(text), error);
  if (error) return {};
  std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  if (error) return {};
  std::string path = canonical.string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Upper(std::string text) {
  SetCase(text, 1);
  return text;
}

bool IsClientDrivePath(const std::string& text) {
  return text.size() >= 3 && (text[0] == 'Y' || text[0] == 'y') && text[1] == ':' && text[2] == '\\';
}

}  // namespace

std::optional<std::string> ClientSidePath(const std::string& override_folder, const std::string& path) {
  if (IsClientDrivePath(path)) return path;
  if (override_folder.empty() || path.empty()) return std::nullopt;
  const std::string folder = CanonicalPath(override_folder);
  const std::string chosen = CanonicalPath(path);
  if (folder.empty() || chosen.empty()) return std::nullopt;
  const std::string upper_folder = Upper(folder);
  const std::string upper_chosen = Upper(chosen);
  if (upper_chosen == upper_folder) return std::string("Y:\\");
  // Below the folder means past a separator: "MERVO_override2" is not inside "MERVO_override".
  const std::string prefix = upper_folder == "/" ? upper_folder : upper_folder + "/";
  if (upper_chosen.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::string below = chosen.substr(prefix.size());
  ToBackslashes(below);
  return "Y:\\" + below;
}
