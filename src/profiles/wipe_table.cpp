/*
 * Keeps the process-wide method table as a shared pointer to an immutable WipeTable. TableMutex
 * guards only reading and replacing that pointer, so readers take a snapshot and drop the lock at
 * once; EditMutex orders the writers so an EditWipeTable copy-edit-swap never interleaves with a
 * publish. OrderWipeMethods builds a table, and the title lists and IsSecureWipeMethod read
 * snapshots.
 */
#include "profiles/wipe_table.h"

#include <mutex>
#include <set>

#include "profiles/wipe_builtin.h"

namespace {

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

// Serialises EditWipeTable and PublishWipeTable, never held by readers.
std::mutex& EditMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const WipeTable>& Current() {
  static std::shared_ptr<const WipeTable> table = std::make_shared<const WipeTable>();
  return table;
}

void Swap(WipeTable table) {
  // The new table is built before the lock is taken, so the lock covers only the pointer
  // assignment; an old table lives on while a reader still holds it.
  auto fresh = std::make_shared<const WipeTable>(std::move(table));
  std::lock_guard<std::mutex> lock(TableMutex());
  Current() = std::move(fresh);
}

// The member pointer picks which allowed flag to test; only the first count entries are scanned,
// so built-in methods are never listed, and a repeated title is kept at its first position.
std::vector<std::string> Titles(bool WipeMethod::*allowed) {
  auto table = GetWipeTable();
  std::vector<std::string> titles;
  std::set<std::string> seen;
  for (size_t i = 0; i < table->count; ++i) {
    const WipeMethod& m = table->methods[i];
    if (m.*allowed && !m.title.empty() && seen.insert(m.title).second) titles.push_back(m.title);
  }
  return titles;
}

}  // namespace

const std::vector<std::string>& PreferredWipeTitles() {
  static const std::vector<std::string> titles = {
      "NIST 800-88 rev1 Purge",     "NIST 800-88 rev1 Clear",     "IEEE P2883-2022 Purge",
      "IEEE P2883-2022 Purge Quick Vfy", "IEEE P2883-2022 Clear", "Verify Disk Fully",
      "NIST 800-88 Verify 10 pcnt", "NIST 800-88 Verify 5 pcnt",  "NIST 800-88 Verify 1 pcnt",
      "Verify Disk"};
  return titles;
}

WipeTable OrderWipeMethods(std::vector<WipeMethod> loaded) {
  WipeTable table;
  std::vector<bool> taken(loaded.size(), false);
  for (const std::string& title : PreferredWipeTitles()) {
    for (size_t i = 0; i < loaded.size(); ++i) {
      // For each preferred title only the first match moves up; e.g. loaded [A, "Verify Disk", B,
      // "Verify Disk"] gives ["Verify Disk", separator, A, B, "Verify Disk"].
      if (!taken[i] && loaded[i].title == title) {
        taken[i] = true;
        table.methods.push_back(std::move(loaded[i]));
        break;
      }
    }
  }
  WipeMethod separator;
  separator.title = kWipeSeparatorTitle;
  table.methods.push_back(std::move(separator));
  for (size_t i = 0; i < loaded.size(); ++i) {
    if (!taken[i]) table.methods.push_back(std::move(loaded[i]));
  }
  // Fixed before the built-ins are appended, so they lie past count and are reached by index only.
  table.count = table.methods.size();
  for (WipeMethod& m : BuiltInWipeMethods()) table.methods.push_back(std::move(m));
  // The separator never passed through MarkWipeMethod, so with erasing false and an empty path it
  // gets no allowed mark.
  for (WipeMethod& m : table.methods) ResetAllowedMarks(m);
  return table;
}

std::shared_ptr<const WipeTable> GetWipeTable() {
  std::lock_guard<std::mutex> lock(TableMutex());
  return Current();
}

void PublishWipeTable(WipeTable table) {
  std::lock_guard<std::mutex> lock(EditMutex());
  Swap(std::move(table));
}

void EditWipeTable(const std::function<void(WipeTable&)>& edit) {
  std::lock_guard<std::mutex> lock(EditMutex());
  // The copy is taken under EditMutex, so no publish can land between the copy and its swap.
  WipeTable copy = *GetWipeTable();
  edit(copy);
  Swap(std::move(copy));
}

std::vector<std::string> ErasureMethodList() { return Titles(&WipeMethod::erasure_allowed); }

std::vector<std::string> VerificationMethodList() { return Titles(&WipeMethod::verification_allowed); }

bool IsSecureWipeMethod(const std::string& name) {
  auto table = GetWipeTable();
  // Every entry is searched, the built-in ones past count included.
  for (const WipeMethod& m : table->methods) {
    if (m.secure && m.title == name) return true;
  }
  return false;
}
