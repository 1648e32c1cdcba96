/*
 * Loads, saves and lists privilege group files. Load and save both refuse an empty or badly formed
 * name before touching the file system. A good save first gives the group's bits to its operators
 * in memory and then tells the listeners.
 */
#include <algorithm>

#include "foundation/log.h"
#include "operators/operator_store.h"
#include "operators/operators.h"
#include "operators/privilege_group_file.h"
#include "operators/printable_text.h"
#include "platform/fs.h"
#include "platform/state.h"

std::optional<uint16_t> LoadPrivilegeGroup(const std::string& group) {
  if (group.empty() || !CheckGroupName(group).empty()) return std::nullopt;
  std::string stored;
  // Only a file that cannot be read gives none. A readable file without ENTRIES parses to 0 bits,
  // so its group grants nothing rather than falling back.
  if (!fs::ReadFileStart(PrivilegeGroupPath(group), kPrivilegeGroupFileLimit, stored)) return std::nullopt;
  PrivilegeGroupContent content = ParsePrivilegeGroup(stored);
  for (const std::string& name : content.unknown) {
    WriteLogF(0, "Privilege group %s: unknown privilege \"%s\" skipped\n", group.c_str(), PrintableText(name).c_str());
  }
  return content.privileges;
}

bool SavePrivilegeGroup(const std::string& group, uint16_t privileges) {
  if (group.empty() || !CheckGroupName(group).empty()) return false;
  std::string path = PrivilegeGroupPath(group);
  fs::CreateDirectories(path.substr(0, path.find_last_of('/')));
  if (!fs::SaveFile(path, FormatPrivilegeGroup(privileges), 0600)) {
    WriteLogPlain("Can not update privilege group file\n");
    return false;
  }
  // Parses the bytes just written so operators get exactly what a later load would read; bits with
  // no table row drop out, for example 0x003 becomes 0x002.
  ApplyGroupPrivileges(group, ParsePrivilegeGroup(FormatPrivilegeGroup(privileges)).privileges);
  NotifyOperatorsListeners();
  return true;
}

std::vector<std::string> PrivilegeGroupNames() {
  const std::string& server = State().server_folder;
  std::vector<std::string> names;
  for (const std::string& file : fs::ListSorted(fs::Resolve((server.empty() ? "." : server) + "/Privileges"))) {
    if (!fs::EndsWithIgnoreCase(file, ".pvg")) continue;
    // Strips the four characters of ".pvg"; the suffix test ignores case, so "Lab.PVG" gives
    // "Lab".
    std::string group = file.substr(0, file.size() - 4);
    if (!group.empty() && CheckGroupName(group).empty()) names.push_back(group);
  }
  return names;
}

uint16_t AccountPrivileges(const OperatorAccount& account) {
  if (account.name == kAdministrator || account.group.empty()) return account.privileges;
  // A group whose file cannot be read, or whose name is refused, falls back to the record's own
  // bits.
  return LoadPrivilegeGroup(account.group).value_or(account.privileges);
}
