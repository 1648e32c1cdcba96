/*
 * Converts a privilege bit set to and from the stored bytes of a group file. Formatting lists the
 * table names of the set bits as numbered entries under one section, turns line ends into CR LF
 * and scrambles the text. Parsing undoes both on at most the limit's bytes, reads ENTRIES, then
 * reads each PRIVILEGE_i. It ORs in the bits of known names and collects unknown ones for the
 * caller to log.
 */
#include "operators/privilege_group_file.h"

#include <algorithm>

#include "foundation/byte_rotation.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "operators/privileges.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr const char* kSection = "[PRIVILEGE_GROUP]";
// More entries than the table has rows are never written; a larger count is cut here.
constexpr int32_t kEntryLimit = 64;

}  // namespace

std::string FormatPrivilegeGroup(uint16_t privileges) {
  // The table's eleven names keep the text far below kPrivilegeGroupFileLimit.
  std::vector<std::string> names = PrivilegeNames(privileges);
  std::string text = FormatText("%s\nENTRIES   =  %d\n", kSection, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    text += FormatText("PRIVILEGE_%d  = \"%s\"\n", static_cast<int>(i), names[i].c_str());
  }
  return ScrambleBytes(fs::ToCrLf(text));
}

PrivilegeGroupContent ParsePrivilegeGroup(const std::string& stored) {
  PrivilegeGroupContent content;
  std::string text = fs::FromCrLf(UnscrambleBytes(stored.substr(0, kPrivilegeGroupFileLimit)));
  int32_t entries = 0;
  if (GetIniValue(text, kSection, "ENTRIES", entries) == 0) return content;
  // A negative count reads no entries, and a count of 1000 reads only PRIVILEGE_0 to PRIVILEGE_63.
  entries = std::clamp(entries, 0, kEntryLimit);
  for (int32_t i = 0; i < entries; ++i) {
    std::string name;
    // A missing entry is skipped and the later ones are still read: with ENTRIES = 3 and no
    // PRIVILEGE_1, entries 0 and 2 still count.
    if (GetIniValue(text, kSection, FormatText("PRIVILEGE_%d", i), name) == 0) continue;
    if (const PrivilegeRow* row = FindPrivilege(name)) {
      content.privileges |= row->bit;
    } else {
      content.unknown.push_back(name);
    }
  }
  return content;
}

std::string PrivilegeGroupPath(const std::string& group) {
  const std::string& server = State().server_folder;
  // With no server folder set, the path stays relative: "Privileges/<group>.pvg".
  return (server.empty() ? std::string() : server + "/") + "Privileges/" + group + ".pvg";
}
