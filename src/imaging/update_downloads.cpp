// The download of an update list's packages into its download folder, category by category,
// for the scripted installation the clients run after imaging.
#include "foundation/ini.h"
#include "foundation/log.h"
#include "imaging/update_list.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "updates/download_update.h"

namespace {

int CountDownloaded(const UpdateList& list, const std::string& folder) {
  int downloaded = 0;
  for (const UpdatePackage& package : list.packages) {
    if (PackageDownloaded(package, folder)) ++downloaded;
  }
  return downloaded;
}

}  // namespace

int DownloadUpdateList(const std::string& override_folder, const std::string& list, const CategoryShown& shown,
                       const std::atomic<bool>& stop) {
  if (override_folder.empty() || list.empty() || !fs::IsPlainFileName(list)) {
    WriteLogF(0, "DownloadUpdateList: no update list to download (%s)\n", list.c_str());
    return 0;
  }
  const std::string path = UpdateListPath(override_folder, list);
  std::string text;
  if (!fs::ReadText(path, text, kSettingsFileLimit)) {
    WriteLogF(0, "DownloadUpdateList: could not read the update list %s\n", path.c_str());
    return 0;
  }
  const std::string folder = UpdateDownloadFolder(override_folder, list);
  if (!fs::CreateDirectories(folder)) {
    WriteLogF(0, "DownloadUpdateList: could not create the download folder %s\n", folder.c_str());
    return 0;
  }
  const UpdateList parsed = ParseUpdateList(text);
  std::vector<CategoryCount> counts = CountUpdateList(parsed, folder);
  WriteLogF(0, "DownloadUpdateList: %zu packages of %s into %s\n", parsed.packages.size(), path.c_str(),
            folder.c_str());

  for (int category = 1; category <= kMostUpdateCategories; ++category) {
    const size_t index = static_cast<size_t>(category) - 1;
    for (const UpdatePackage& package : parsed.packages) {
      if (package.category != category) continue;
      if (stop.load() || State().stop.load()) {
        WriteLogF(0, "DownloadUpdateList: stopped before all packages of %s were fetched\n", list.c_str());
        return CountDownloaded(parsed, folder);
      }
      std::optional<std::string> name = PackageFileName(package.address);
      if (!name) {
        WriteLogF(0, "DownloadUpdateList: no usable file name in %s; not downloaded\n", package.address.c_str());
      } else if (!PackageDownloaded(package, folder)) {
        WriteLogF(0, "DownloadUpdateList: downloading %s\n", package.address.c_str());
        DownloadUpdate(package.address, *name, folder);
        if (PackageDownloaded(package, folder) && index < counts.size()) ++counts[index].downloaded;
      }
      if (index < counts.size() && shown) shown(index, CategoryLine(counts[index]));
    }
  }
  const int downloaded = CountDownloaded(parsed, folder);
  WriteLogF(0, "DownloadUpdateList: %d of %zu packages of %s downloaded\n", downloaded, parsed.packages.size(),
            list.c_str());
  return downloaded;
}
