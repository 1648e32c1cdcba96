// The names the Imaging panel lists: images, models, scripts and update lists of the override
// folder's "WIM" folders.
#include <sys/stat.h>

#include "foundation/log.h"
#include "imaging/imaging_files.h"
#include "platform/fs.h"

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<std::string> ListImagingNames(const std::string& folder, const std::string& extension) {
  const std::string resolved = fs::Resolve(folder);
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(resolved)) {
    if (name.size() <= extension.size() || !fs::EndsWithIgnoreCase(name, extension)) continue;
    if (!IsRegularFile(resolved + "/" + name)) continue;
    names.push_back(name.substr(0, name.size() - extension.size()));
  }
  if (names.empty()) WriteLog("Unable to locate any folders in desired directory\n\n", 0);
  return names;
}
