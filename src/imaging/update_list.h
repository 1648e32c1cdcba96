// Update lists ("WIM/Updates/<list>.ul"): categories and the download addresses of their
// packages, the download folder of the same name, and the counts the panel shows.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr int kMostUpdateCategories = 10;

struct UpdatePackage {
  int category = 0;     // 1 to 10
  std::string address;  // at most 259 characters
};

struct UpdateList {
  std::vector<std::string> categories;  // category 1 first
  std::vector<UpdatePackage> packages;  // in the file's order
};

// Reads the markup text of a list (bounded: categories 1,023 characters, names 63, addresses
// 259, numbers 1 to 10; the rest is ignored).
UpdateList ParseUpdateList(const std::string& text);
// The package's file name: the address's text after its last "/", without a "?query";
// nullopt for an empty name, ".", ".." or a name holding a backslash.
std::optional<std::string> PackageFileName(const std::string& address);

std::string UpdateListPath(const std::string& override_folder, const std::string& list);
std::string UpdateDownloadFolder(const std::string& override_folder, const std::string& list);

// Whether the package's file is in `download_folder` with a size above 0.
bool PackageDownloaded(const UpdatePackage& package, const std::string& download_folder);

struct CategoryCount {
  std::string name;
  int packages = 0;
  int downloaded = 0;
};
// Per category in order: its packages and those already in the download folder (size above 0).
std::vector<CategoryCount> CountUpdateList(const UpdateList& list, const std::string& download_folder);
// A list read from the override folder: its packages and, per category, the counts the
// panel shows.
struct UpdateListRead {
  UpdateList list;
  std::vector<CategoryCount> counts;
};
// Reads `list`'s ".ul" file (at most a settings file's size); nullopt without an override
// folder, for a name that is no plain file name, or when the file cannot be read.
std::optional<UpdateList> LoadUpdateList(const std::string& override_folder, const std::string& list);
// The list loaded as above and counted against its download folder.
std::optional<UpdateListRead> ReadUpdateList(const std::string& override_folder, const std::string& list);
// "%-32s %s" with "%-5s %-10s %d" (the package count, " ", the downloaded count).
std::string CategoryLine(const CategoryCount& count);
// "%-44s %-20s %-20s" with "Update Category", "Update Count", "Downloaded".
std::string CategoryHeading();

// Downloads every package of `list` not yet in its folder through DownloadUpdate, category 1
// to 10 in the file's order. A category's counts start at 0 and grow by each entry reached
// (and each one then on disk); `shown` gets the category's index and its line after every
// entry, so only a category's last line shows its whole count. The download folder is made
// once the list has been read; a package without a usable file name is logged, skipped and
// still counted as an entry. Ends early when `stop` (or the server's stop) is set. Blocks:
// run it on a worker. Returns the packages now downloaded, -1 when the list cannot be read
// or its download folder made.
using CategoryShown = std::function<void(size_t index, const std::string& line)>;
int DownloadUpdateList(const std::string& override_folder, const std::string& list, const CategoryShown& shown,
                       const std::atomic<bool>& stop);
