// Model files, script files and update lists come from the override folder, where clients and
// operators put them by hand: any bytes must read within their bounds, whatever is read and
// could be saved must read back the same, and no package name may leave its download folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text_helpers.h"
#include "imaging/imaging_files.h"
#include "imaging/update_list.h"

namespace {

// Each package's category is numbered from 1 up to kMostUpdateCategories, and its address holds 1
// to 259 characters.
void CheckUpdateList(const std::string& text) {
  const UpdateList list = ParseUpdateList(text);
  if (list.categories.size() > static_cast<size_t>(kMostUpdateCategories)) std::abort();
  for (const std::string& name : list.categories) {
    if (name.size() > 63) std::abort();
  }
  for (const UpdatePackage& package : list.packages) {
    if (package.category < 1 || package.category > kMostUpdateCategories) std::abort();
    if (package.address.empty() || package.address.size() > 259) std::abort();
    // When a file name is derived from an address, it must be a single plain name (not empty, ".",
    // or "..", and with no '/', '\' or '?'), so it stays inside the download folder.
    std::optional<std::string> name = PackageFileName(package.address);
    if (!name) continue;
    if (name->empty() || *name == "." || *name == ".." || name->find_first_of("/\\?") != std::string::npos) {
      std::abort();
    }
  }
  // The folder does not exist, yet counting must still give one count per category.
  const std::vector<CategoryCount> counts = CountUpdateList(list, "fuzz-downloads-that-do-not-exist");
  if (counts.size() != list.categories.size()) std::abort();
}

void CheckModelFile(const std::string& text) {
  const ModelFile model = ParseModelFile(text);
  for (const std::string* value : {&model.image, &model.os, &model.bios, &model.script}) {
    if (value->size() > kImagingValueCapacity) std::abort();
  }
  for (const std::string& driver : model.drivers) {
    if (driver.size() > kImagingValueCapacity) std::abort();
  }
  // A model that ModelFileRefusal rejects is never saved, so only accepted models are checked for
  // reading back the same.
  if (ModelFileRefusal(model)) return;
  const ModelFile again = ParseModelFile(FormatModelFile(model));
  if (again.image != model.image || again.os != model.os || again.bios != model.bios ||
      again.script != model.script || again.drivers != model.drivers) {
    std::abort();
  }
}

void CheckScriptFile(const std::string& text) {
  const std::vector<std::string> lines = ParseImagingScriptFile(text);
  for (const std::string& line : lines) {
    if (line.size() > kScriptLineCapacity) std::abort();
    // A single refused line exempts the whole file from the round trip.
    if (ImagingValueRefusal(line, false)) return;
  }
  // Formatting and reading again must give the same lines in the same order.
  if (ParseImagingScriptFile(FormatScriptFile(lines)) != lines) std::abort();
}

void CheckScriptLine(const std::string& text) {
  const ScriptLine line = ParseScriptLine(text);
  if (line.command.find(' ') != std::string::npos) std::abort();
  for (const std::string* field : {&line.source, &line.dest, &line.location}) {
    // Each field must already be trimmed as TrimmedText trims it.
    if (TrimmedText(*field) != *field) std::abort();
  }
  const bool copy = line.command == "COPY_FILE" || line.command == "COPY_FOLDER";
  // Only COPY_FILE, COPY_FOLDER and NEW_SHORTCUT may carry a destination, and only NEW_SHORTCUT
  // may carry a location.
  if (!copy && line.command != "NEW_SHORTCUT" && !line.dest.empty()) std::abort();
  if (line.command != "NEW_SHORTCUT" && !line.location.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The same bytes are read as an update list, a model file, a script file and a single script
  // line.
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckUpdateList(text);
  CheckModelFile(text);
  CheckScriptFile(text);
  CheckScriptLine(text);
  return 0;
}
