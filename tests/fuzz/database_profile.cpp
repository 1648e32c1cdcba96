// Profile files (the override folder's "Database" folder is written by clients) and the
// answers of the sheet-to-JSON service: any bytes must give a bounded result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "database/db_profile.h"
#include "database/sheet_columns.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  DatabaseProfile profile = ParseDatabaseProfile(text);
  if (profile.mappings.size() > static_cast<size_t>(kMaxMappings) || profile.server.size() > 127) __builtin_trap();
  for (const FieldMapping& m : profile.mappings) {
    if (m.table.empty() || m.table.size() > 63 || m.source_field.size() > 63) __builtin_trap();
  }
  if (ParseDatabaseProfile(FormatDatabaseProfile(profile)).mappings.size() > static_cast<size_t>(kMaxMappings)) {
    __builtin_trap();
  }
  std::vector<std::string> keys = FirstRowKeys(text, 63);
  if (keys.size() > 63) __builtin_trap();
  for (const std::string& k : keys) {
    if (k.size() > 127) __builtin_trap();
  }
  return 0;
}
