// The download of an update list's packages into its download folder, category by category,
// for the scripted installation the clients run after imaging.
#include "foundation/log.h"
#include "imaging/update_list.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "updates/download_update.h"

namespace {

// Counts from disk, so after an early stop the result includes files that were already present
// before this run.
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
  const std::string path = UpdateListPath(override_folder, list);
  const std::optional<UpdateList> parsed = LoadUpdateList(override_folder, list);
  if (!parsed) {
    WriteLogF(0, "DownloadUpdateList: could not read the update list %s\n", path.c_str());
    return -1;
  }
  // The folder is resolved once and reused for every check and download below.
  const std::string folder = fs::Resolve(UpdateDownloadFolder(override_folder, list));
  if (!fs::CreateDirectories(folder)) {
    WriteLogF(0, "DownloadUpdateList: could not create the download folder %s\n", folder.c_str());
    return -1;
  }
  WriteLogF(0, "DownloadUpdateList: %zu packages of %s into %s\n", parsed->packages.size(), path.c_str(),
            folder.c_str());

  // The lines count the entries as they are reached.
  std::vector<CategoryCount> counts;
  for (const std::string& name : parsed->categories) counts.push_back(CategoryCount{name, 0, 0});
  int downloaded = 0;
  // Categories are walked by number, not file order: all category 3 packages are handled before
  // any of category 4. Each pass rescans the whole package list.
  for (int category = 1; category <= kMostUpdateCategories; ++category) {
    const size_t index = static_cast<size_t>(category) - 1;
    for (const UpdatePackage& package : parsed->packages) {
      if (package.category != category) continue;
      // The stop is checked before each package, not during a download. Either the caller's flag
      // or the process-wide stop ends the run.
      if (stop.load() || State().stop.load()) {
        WriteLogF(0, "DownloadUpdateList: stopped before all packages of %s were fetched\n", list.c_str());
        return CountDownloaded(*parsed, folder);
      }
      std::optional<std::string> name = PackageFileName(package.address);
      bool on_disk = PackageDownloaded(package, folder);
      if (!name) {
        WriteLogF(0, "DownloadUpdateList: no usable file name in %s; not downloaded\n", package.address.c_str());
      } else if (!on_disk) {
        WriteLogF(0, "DownloadUpdateList: downloading %s\n", package.address.c_str());
        // DownloadUpdate's result is not used; whether the file is then on disk decides if the
        // package counts.
        DownloadUpdate(package.address, *name, folder);
        on_disk = PackageDownloaded(package, folder);
      }
      if (on_disk) ++downloaded;
      // A package whose category has no name in the categories block still adds to `downloaded`
      // but gets no line.
      if (index >= counts.size()) continue;
      ++counts[index].packages;
      if (on_disk) ++counts[index].downloaded;
      if (shown) shown(index, CategoryLine(counts[index]));
    }
  }
  WriteLogF(0, "DownloadUpdateList: %d of %zu packages of %s downloaded\n", downloaded, parsed->packages.size(),
            list.c_str());
  return downloaded;
}
