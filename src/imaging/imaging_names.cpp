// The names the Imaging panel lists: images, models, scripts and update lists of the override
// folder's "WIM" folders.
#include "foundation/log.h"
#include "imaging/imaging_files.h"
#include "platform/fs.h"

std::vector<std::string> ListImagingNames(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names = fs::ListFileNamesWithExtension(fs::Resolve(folder), extension);
  if (names.empty()) WriteLog("Unable to locate any folders in desired directory\n\n", 0);
  return names;
}
