/*
 * Reads every ".wipe" file of the override folder's "wipe" folder into a WipeMethod and publishes
 * the table built from them. LoadCustomPasses lists the folder in sorted order, drops names that
 * fail the filters, calls LoadWipeFile for each and passes the loaded methods to OrderWipeMethods,
 * then publishes the result whole so readers switch in one step.
 */
#include "profiles/wipe_loader.h"

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/wipe_table.h"

namespace {

// A method file holds a title, a description and a few passes: anything larger is refused.
constexpr size_t kWipeFileLimit = 64 * 1024;

// A name is skipped when it contains either text anywhere, not only as its whole name.
bool IsSkipped(const std::string& name) {
  return name.find("BlockErase.wipe") != std::string::npos || name.find("CryptoScramble.wipe") != std::string::npos;
}

// The size check rejects a name that is only ".wipe"; the extension is matched ignoring case, so
// "A.WIPE" is accepted.
bool IsWipeFileName(const std::string& name) { return name.size() > 5 && fs::EndsWithIgnoreCase(name, ".wipe"); }

}  // namespace

bool LoadWipeFile(const std::string& path, WipeMethod& method) {
  std::string bytes;
  if (!fs::ReadFile(fs::Resolve(path), bytes, kWipeFileLimit)) {
    WriteLogF(0, "Could not open/read file: %s\n", path.c_str());
    return false;
  }
  if (bytes.empty()) {
    WriteLogF(0, "Could not get size of file: %s\n", path.c_str());
    return false;
  }
  // Cleared first so nothing of a method read earlier into `method` survives the parse.
  method = WipeMethod();
  int declared = ParseWipeMethod(WipeFileText(bytes), method);
  // The parser clamps PASSES to 0..kMaxWipePasses, e.g. PASSES = 80 loads 64 passes and logs "80
  // held to 64".
  if (declared != static_cast<int>(method.passes.size())) {
    WriteLogF(0, "%s: PASSES = %d held to %d\n", path.c_str(), declared, static_cast<int>(method.passes.size()));
  }
  method.path = path.substr(0, kWipePathCapacity);
  return true;
}

void LoadCustomPasses() {
  WriteLogF(0, "LoadCustomPasses():  TotalPassStructures = %d\n", static_cast<int>(GetWipeTable()->count));
  std::vector<WipeMethod> loaded;
  const std::string override_folder = State().override_folder;
  if (override_folder.empty()) {
    // Without an override folder an empty table is published, with neither the separator nor the
    // built-in methods.
    PublishWipeTable(WipeTable());
    WriteLogF(0, "TotalPassStructures = %d\n", 0);
    return;
  }
  const std::string folder = override_folder + "wipe";
  const std::string resolved = fs::Resolve(folder);
  for (const std::string& name : fs::ListSorted(resolved)) {
    if (!IsWipeFileName(name) || IsSkipped(name) || fs::IsDirectory(resolved + "/" + name)) continue;
    // The kept path uses the unresolved folder joined by a backslash; LoadWipeFile resolves it
    // again before reading.
    const std::string path = folder + "\\" + name;
    WipeMethod method;
    if (LoadWipeFile(path, method)) loaded.push_back(std::move(method));
  }
  WriteLogF(0, "TotalPassStructures = %d\n", static_cast<int>(loaded.size()));
  PublishWipeTable(OrderWipeMethods(std::move(loaded)));
}
