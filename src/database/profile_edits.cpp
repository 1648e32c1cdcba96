/*
 * Changes a database profile for the hash columns, and checks its text fields before saving.
 */
#include "database/profile_edits.h"

#include <algorithm>

#include "foundation/log.h"

namespace {

// A mapping counts as present when an existing one has the same table and its mapped column name
// equals the new column.
bool Mapped(const DatabaseProfile& profile, const FieldMapping& mapping) {
  return std::any_of(profile.mappings.begin(), profile.mappings.end(), [&](const FieldMapping& m) {
    return m.table == mapping.table && MappedColumnName(m) == mapping.column;
  });
}

}  // namespace

bool AddHashMapping(DatabaseProfile& profile, const std::string& table, const std::string& path) {
  // Edits a copy, so a full mapping list or a failed save leaves profile as it was. Mappings
  // already present are not added twice, so a second call adds nothing.
  DatabaseProfile changed = profile;
  for (const FieldMapping& m : {FieldMapping{table, "HASH", "varchar(64)", kDeviceFields, "Erasure Security Hash"},
                                FieldMapping{table, "HASH_KEY", "varchar(32)", kDeviceFields, "Erasure Security Key"}}) {
    if (!Mapped(changed, m)) changed.mappings.push_back(m);
  }
  if (changed.mappings.size() > static_cast<size_t>(kMaxMappings) || !SaveDatabaseConfig(changed, path)) return false;
  profile = std::move(changed);
  return true;
}

std::string ProfileTextProblem(const DatabaseProfile& profile) {
  const struct {
    const char* label;
    const std::string& value;
  } kFields[] = {{"SERVER", profile.server},
                 {"DATABASE", profile.database},
                 {"USER", profile.user},
                 {"PASSWORD", profile.password},
                 {"JSON_API_KEY_NAME", profile.json_key_name},
                 {"JSON_API_KEY_VALUE", profile.json_key_value}};
  // Fields are checked in the listed order, so only the first one holding a quote is named.
  for (const auto& f : kFields) {
    if (f.value.find('"') != std::string::npos) {
      return FormatText("%s cannot contain a double quote (\"): the profile file could not keep it.", f.label);
    }
  }
  return "";
}
