/*
 * Loads the two rule files a profile names, turns each into a list of allowed method titles and
 * marks the wipe table's methods by them. ApplyMethodRules takes the file names from the product
 * settings, reads each through ReadRuleFile, parses it and applies both lists inside
 * EditWipeTable. ApplyRuleLists resets every method's marks first, so a list from an earlier
 * profile never outlasts a new load.
 */
#include "profiles/method_rules.h"

#include <algorithm>

#include "foundation/file_helpers.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"

namespace {

// Room for both lists at their most titles with long titles; anything larger is refused.
constexpr size_t kRulesFileLimit = 256 * 1024;

MethodRuleList ParseRuleList(const std::string& text, const char* section, const char* number_key,
                             const char* item_prefix) {
  MethodRuleList list;
  int32_t number = 0;
  GetIniValue(text, section, number_key, number);
  // A count of 0 or less gives a list that is not present, and Allow then changes nothing for it.
  if (number <= 0) return list;
  if (number > kMaxRuleTitles) {
    WriteLogF(0, "%s %s = %d held to %d\n", section, number_key, number, kMaxRuleTitles);
    number = kMaxRuleTitles;
  }
  list.present = true;
  // Items 1 to the count are read, and any item for which GetIniValue does not return 1 is
  // skipped. So VERIFY_NUMBER = 3 without VERIFY_WIPE_2 gives the titles of items 1 and 3, and a
  // present list can end up empty, which allows no method.
  for (int n = 1; n <= number; ++n) {
    std::string title;
    if (GetIniValue(text, section, item_prefix + std::to_string(n), title) == 1) list.titles.push_back(title);
  }
  return list;
}

void Allow(WipeTable& table, const MethodRuleList& list, bool WipeMethod::*allowed) {
  if (!list.present) return;
  for (WipeMethod& m : table.methods) {
    // Titles must match exactly, case included. Every method of the table is set, and one whose
    // title is not listed gets false.
    m.*allowed = std::find(list.titles.begin(), list.titles.end(), m.title) != list.titles.end();
  }
}

// The rule file `name` of the rules folder; nothing (logged) for a name that leaves it.
std::optional<std::string> ReadRuleFile(const std::string& name) {
  const std::string folder = RulesFolder();
  if (!fs::ResolveUnder(folder, name)) {
    WriteLogF(0, "Rules file name %s is not in %s; ignored\n", name.c_str(), folder.c_str());
    return std::nullopt;
  }
  return LoadRulesFile(folder + "\\" + name);
}

}  // namespace

std::optional<std::string> LoadRulesFile(const std::string& path) {
  WriteLogF(0, "\n------------ LoadRulesFile %s ----------------\n", path.c_str());
  const std::string resolved = fs::Resolve(path);
  uint64_t size = GetFileSize64(resolved);
  // An empty file is only logged here; the read below still decides the result.
  if (size < 1) WriteLogF(0, "%s has a size of %d\n\n", path.c_str(), static_cast<int>(size));
  std::string text;
  if (!fs::ReadText(resolved, text, kRulesFileLimit)) {
    WriteLogF(0, "Can't open rules file: %s\n\n", path.c_str());
    return std::nullopt;
  }
  return text;
}

MethodRuleList ParseErasureRules(const std::string& text) {
  return ParseRuleList(text, "[ATA_HDD]", "ATA_HDD_NUMBER", "ATA_HDD_WIPE_");
}

MethodRuleList ParseVerificationRules(const std::string& text) {
  return ParseRuleList(text, "[VERIFY]", "VERIFY_NUMBER", "VERIFY_WIPE_");
}

void ApplyRuleLists(WipeTable& table, const MethodRuleList& erasure, const MethodRuleList& verification) {
  for (WipeMethod& m : table.methods) ResetAllowedMarks(m);
  // Each list sets its own mark through a member pointer, so the erasure list never touches
  // verification marks.
  Allow(table, erasure, &WipeMethod::erasure_allowed);
  Allow(table, verification, &WipeMethod::verification_allowed);
}

std::string RulesFolder() {
  const std::string override_folder = State().override_folder;
  return override_folder.empty() ? std::string("Rules") : override_folder + "Rules";
}

std::vector<std::string> RuleFileNames() {
  const std::string folder = fs::Resolve(RulesFolder());
  std::vector<std::string> names;
  for (const std::string& name : fs::ListSorted(folder)) {
    // Folders inside the rules folder are left out; every other entry is listed, whatever its
    // extension.
    if (!fs::IsDirectory(folder + "/" + name)) names.push_back(name);
  }
  return names;
}

void ApplyMethodRules() {
  auto settings = GetProductSettings();
  std::optional<std::string> filter = ReadRuleFile(settings->rules_filter_file);
  std::optional<std::string> verify = ReadRuleFile(settings->rules_verify_file);
  // A file that could not be read gives a list that is not present, which leaves that kind of mark
  // at its reset state.
  MethodRuleList erasure = filter ? ParseErasureRules(*filter) : MethodRuleList();
  MethodRuleList verification = verify ? ParseVerificationRules(*verify) : MethodRuleList();
  EditWipeTable([&](WipeTable& table) { ApplyRuleLists(table, erasure, verification); });
}
