/*
 * Turns the markup of an update list into category names and packages. It maps each package
 * address to a file name in the list's download folder and counts, per category, the files there
 * with a size above 0. LoadUpdateList reads the file and ParseUpdateList extracts it;
 * ReadUpdateList adds the counts. CategoryLine and CategoryHeading format them as fixed-width
 * text.
 */
#include "imaging/update_list.h"

#include <algorithm>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"

namespace {

// The categories block is cut to 1023 characters before names are read, and each name to 63;
// addresses longer than 259 are dropped, not cut.
constexpr size_t kCategoriesCapacity = 1023;
constexpr size_t kCategoryNameCapacity = 63;
constexpr size_t kAddressCapacity = 259;

constexpr const char* kCategoriesOpen = "<categories>";
constexpr const char* kCategoriesClose = "</categories>";
constexpr const char* kCategoryMark = "category=\"";

// The names of the categories block: after each "id=", past the next ">", up to the next "<".
std::vector<std::string> ParseCategoryNames(const std::string& block) {
  std::vector<std::string> names;
  size_t at = 0;
  // The search resumes at the closing '<', so the next "id=" is looked for after the name just
  // taken.
  while (names.size() < static_cast<size_t>(kMostUpdateCategories)) {
    size_t id = block.find("id=", at);
    if (id == std::string::npos) break;
    size_t open = block.find('>', id);
    if (open == std::string::npos) break;
    size_t close = block.find('<', open + 1);
    if (close == std::string::npos) break;
    // For <c id=1>Security</c> the name is Security, the text between the '>' after id= and the
    // next '<'.
    names.push_back(block.substr(open + 1, std::min(close - open - 1, kCategoryNameCapacity)));
    at = close;
  }
  return names;
}

// The category number of a mark whose opening quote ends at `from`: 1 to 10, else 0.
int CategoryNumber(const std::string& text, size_t from) {
  size_t end = text.find('"', from);
  // Only one or two digits pass: an empty value or "007" returns 0, "10" gives 10 and "11" fails
  // the range check below.
  if (end == std::string::npos || end == from || end - from > 2) return 0;
  int number = 0;
  for (size_t i = from; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    number = number * 10 + (text[i] - '0');
  }
  return number >= 1 && number <= kMostUpdateCategories ? number : 0;
}

}  // namespace

UpdateList ParseUpdateList(const std::string& text) {
  UpdateList list;
  size_t block_begin = text.find(kCategoriesOpen);
  size_t block_end = std::string::npos;
  if (block_begin != std::string::npos) {
    block_begin += std::string(kCategoriesOpen).size();
    block_end = text.find(kCategoriesClose, block_begin);
    if (block_end != std::string::npos) {
      list.categories =
          ParseCategoryNames(text.substr(block_begin, std::min(block_end - block_begin, kCategoriesCapacity)));
    }
  }
  // Package marks are taken from outside the categories block only.
  size_t at = 0;
  // Each pass moves `at` forward, either to the end of the categories block or past the mark's
  // quote, so the loop ends.
  while ((at = text.find(kCategoryMark, at)) != std::string::npos) {
    size_t value = at + std::string(kCategoryMark).size();
    if (block_end != std::string::npos && at >= block_begin && at < block_end) {
      at = block_end;
      continue;
    }
    // An entry's address belongs to it only before the next entry's mark begins.
    size_t next = text.find(kCategoryMark, value);
    // Example: category="2" followed by <url> x </url> before the next mark gives package 2 with
    // address x after trimming.
    size_t open = text.find("<url>", value);
    at = value;
    if (open == std::string::npos || open > next) continue;
    open += 5;
    size_t close = text.find("</url>", open);
    if (close == std::string::npos || close > next) continue;
    int number = CategoryNumber(text, value);
    std::string address = TrimWhiteSpace(text.substr(open, close - open));
    if (number == 0 || address.empty() || address.size() > kAddressCapacity) continue;
    list.packages.push_back(UpdatePackage{number, address});
  }
  return list;
}

std::optional<std::string> PackageFileName(const std::string& address) {
  // The query goes first: a "/" inside it is no folder of the address.
  std::string path = address.substr(0, address.find_first_of("?#"));
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) return std::nullopt;
  return name;
}

std::string UpdateListPath(const std::string& override_folder, const std::string& list) {
  return FormatText("%sWIM\\Updates\\%s.ul", override_folder.c_str(), list.c_str());
}

std::string UpdateDownloadFolder(const std::string& override_folder, const std::string& list) {
  return FormatText("%sWIM\\Updates\\%s", override_folder.c_str(), list.c_str());
}

bool PackageDownloaded(const UpdatePackage& package, const std::string& download_folder) {
  std::optional<std::string> name = PackageFileName(package.address);
  return name && fs::IsNonEmptyFile(FormatText("%s\\%s", download_folder.c_str(), name->c_str()));
}

std::vector<CategoryCount> CountUpdateList(const UpdateList& list, const std::string& download_folder) {
  std::vector<CategoryCount> counts;
  for (const std::string& name : list.categories) counts.push_back(CategoryCount{name, 0, 0});
  for (const UpdatePackage& package : list.packages) {
    // A category of 0 wraps to the largest size_t and is skipped by the same check as a category
    // past the named ones.
    size_t index = static_cast<size_t>(package.category) - 1;
    if (index >= counts.size()) continue;
    ++counts[index].packages;
    if (PackageDownloaded(package, download_folder)) ++counts[index].downloaded;
  }
  return counts;
}

std::optional<UpdateList> LoadUpdateList(const std::string& override_folder, const std::string& list) {
  // An empty override folder or list name returns nullopt before any file is touched.
  if (override_folder.empty() || list.empty() || !fs::IsPlainFileName(list)) return std::nullopt;
  std::string text;
  if (!fs::ReadText(fs::Resolve(UpdateListPath(override_folder, list)), text, kSettingsFileLimit)) return std::nullopt;
  return ParseUpdateList(text);
}

std::optional<UpdateListRead> ReadUpdateList(const std::string& override_folder, const std::string& list) {
  std::optional<UpdateList> loaded = LoadUpdateList(override_folder, list);
  if (!loaded) return std::nullopt;
  UpdateListRead read;
  read.list = std::move(*loaded);
  read.counts = CountUpdateList(read.list, fs::Resolve(UpdateDownloadFolder(override_folder, list)));
  return read;
}

std::string CategoryLine(const CategoryCount& count) {
  // The package count goes in as text so %-5s pads it: 12 packages with 3 downloaded give "12",
  // fifteen spaces and "3".
  const std::string figures = FormatText("%-5s %-10s %d", std::to_string(count.packages).c_str(), " ", count.downloaded);
  return FormatText("%-32s %s", count.name.c_str(), figures.c_str());
}

std::string CategoryHeading() {
  return FormatText("%-44s %-20s %-20s", "Update Category", "Update Count", "Downloaded");
}
