// The profile file's text in both directions, and what a profile's numbers mean.
#include <cstring>

#include "database/db_profile.h"
#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

// SERVER keeps up to 127 characters; every other text value, each mapping part included, keeps up
// to 63, both when read and when written.
constexpr size_t kServerCapacity = 127;
constexpr size_t kFieldCapacity = 63;

// Cuts to the capacity first and then passes the result through IniSafeString before it is quoted
// in the file.
std::string Cut(const std::string& text, size_t capacity) {
  return IniSafeString(text.size() > capacity ? text.substr(0, capacity) : text);
}

struct RetiredName {
  const char* old_name;
  const char* new_name;
};

// Old source-field names and the names they now go by: a profile that names an old one is renamed
// as it is parsed, so the next save stores the new name.
constexpr RetiredName kRenamed[] = {
    {"Burn-In Results CPU", "CPU Test Results"},       {"Burn-In Results MEMORY", "Memory Test Results"},
    {"SMART Power On Hours", "Power On Hours"},         {"System Condition Grade", "Cosmetic Grade"},
    {"System Condition Answer", "Cosmetic Answer"},     {"Display Test Results Red", "Display Test Results"},
};

// Renames a retired source field; false when the mapping points at a field that is gone.
bool UpdateRetiredField(std::string& field) {
  // Renamed names are matched first, so "Display Test Results Red" becomes "Display Test Results"
  // and is kept, although the prefix check below would have dropped it.
  for (const RetiredName& r : kRenamed) {
    if (field == r.old_name) {
      field = r.new_name;
      return true;
    }
  }
  // Any other field is kept unless it is "Bad Blocks" or contains "Display Test Results " (with
  // the space) or "SMART " anywhere; e.g. "SMART Temperature" is dropped and "Power On Hours" is
  // kept.
  return field != "Bad Blocks" && field.find("Display Test Results ") == std::string::npos &&
         field.find("SMART ") == std::string::npos;
}

std::string Text(const std::string& text, const char* section, const std::string& key, size_t capacity) {
  std::string value;
  GetIniValue(text, section, key, value, capacity);
  return value;
}

// Starts from `fallback`, so a missing key, which leaves the value as it was, yields the fallback.
int Number(const std::string& text, const char* section, const char* key, int fallback) {
  int32_t value = fallback;
  GetIniValue(text, section, key, value);
  return value;
}

}  // namespace

// Everything before the first " ("; without that suffix find gives npos and the whole column comes
// back. E.g. "serial (varchar(64))" gives "serial".
std::string MappedColumnName(const FieldMapping& mapping) { return mapping.column.substr(0, mapping.column.find(" (")); }

// Only the port selects the dialect, so a MySQL server listening on 1433 would be treated as SQL
// Server.
DbKind KindOf(const DatabaseProfile& profile) {
  if (profile.port == 1433) return DbKind::kSqlServer;
  if (profile.port == 2) return DbKind::kJson;
  return DbKind::kMySql;
}

unsigned MySqlPortOf(const DatabaseProfile& profile) {
  // Ports that select another kind, 0 and negative values all give 0; e.g. 3307 passes through and
  // -5 gives 0.
  if (profile.port == 0 || profile.port == 2 || profile.port == 1433 || profile.port < 0) return 0;
  return static_cast<unsigned>(profile.port);
}

// OVERWRITE_DAYS 30 gives "Update if newer than 30 days"; a negative value is formatted the same
// way.
std::string PolicyText(int overwrite_days) {
  switch (overwrite_days) {
    case kPolicyNeverUpdate: return "Never Update";
    case kPolicyAlwaysUpdate: return "Always Update";
    case kPolicyUpdateAssetId: return "Update AssetID";
    default: return FormatText("Update if newer than %d days", overwrite_days);
  }
}

// Every value has a default, so a file missing keys or whole sections still parses into a profile.
DatabaseProfile ParseDatabaseProfile(const std::string& text) {
  DatabaseProfile p;
  p.version = Number(text, "[FILE]", "VERSION", 0);
  p.port = Number(text, "[LOGIN]", "PORT", 0);
  p.server = Text(text, "[LOGIN]", "SERVER", kServerCapacity);
  p.database = Text(text, "[LOGIN]", "DATABASE", kFieldCapacity);
  p.user = Text(text, "[LOGIN]", "USER", kFieldCapacity);
  p.password = Text(text, "[LOGIN]", "PASSWORD", kFieldCapacity);
  p.overwrite = Number(text, "[LOGIN]", "OVERWRITE", 0);
  p.windows_credentials = Number(text, "[LOGIN]", "WINDOWS_CREDENTIALS", 0);
  p.overwrite_days = Number(text, "[LOGIN]", "OVERWRITE_DAYS", kPolicyNeverUpdate);
  p.local_file = Number(text, "[LOGIN]", "LOCAL_FILE", 0);
  p.json_key_name = Text(text, "[LOGIN]", "JSON_API_KEY_NAME", kFieldCapacity);
  p.json_key_value = Text(text, "[LOGIN]", "JSON_API_KEY_VALUE", kFieldCapacity);

  // A COUNT above kMaxMappings is clamped and a negative one reads no mappings. Indices from 100
  // print as three digits.
  int count = Number(text, "[FIELDS]", "COUNT", 0);
  if (count > kMaxMappings) count = kMaxMappings;
  for (int i = 0; i < count; ++i) {
    FieldMapping m;
    m.table = Text(text, "[FIELDS]", FormatText("TABLE_NAME_%02d", i), kFieldCapacity);
    m.column = Text(text, "[FIELDS]", FormatText("TABLE_FIELD_%02d", i), kFieldCapacity);
    m.column_type = Text(text, "[FIELDS]", FormatText("TABLE_FTYPE_%02d", i), kFieldCapacity);
    m.source_group = Text(text, "[FIELDS]", FormatText("MAPPED_TYPE_%02d", i), kFieldCapacity);
    m.source_field = Text(text, "[FIELDS]", FormatText("MAPPED_FIELD_%02d", i), kFieldCapacity);
    // Skipped mappings leave no gap once saved: if entry 01 of three has no table, the next save
    // writes COUNT 2 with the old 02 as _01.
    if (m.table.empty() || !UpdateRetiredField(m.source_field)) continue;
    p.mappings.push_back(std::move(m));
  }
  return p;
}

std::string FormatDatabaseProfile(const DatabaseProfile& p) {
  std::string out;
  out += FormatText("[FILE]\nVERSION               = %d\n", p.version);
  out += FormatText("[LOGIN]\nPORT                 = %d\n", p.port);
  out += FormatText("SERVER               = \"%s\"\n", Cut(p.server, kServerCapacity).c_str());
  out += FormatText("DATABASE             = \"%s\"\n", Cut(p.database, kFieldCapacity).c_str());
  out += FormatText("USER                 = \"%s\"\n", Cut(p.user, kFieldCapacity).c_str());
  out += FormatText("PASSWORD             =\"%s\"\n", Cut(p.password, kFieldCapacity).c_str());
  out += FormatText("OVERWRITE            = %d\n", p.overwrite);
  out += FormatText("WINDOWS_CREDENTIALS  = %d\n", p.windows_credentials);
  out += FormatText("OVERWRITE_DAYS       = %d\n", p.overwrite_days);
  out += FormatText("LOCAL_FILE           = %d\n", p.local_file);
  out += FormatText("JSON_API_KEY_NAME    = \"%s\"\n", Cut(p.json_key_name, kFieldCapacity).c_str());
  out += FormatText("JSON_API_KEY_VALUE   = \"%s\"\n", Cut(p.json_key_value, kFieldCapacity).c_str());
  // Writes at most kMaxMappings even if the vector holds more, and COUNT always equals the number
  // of mapping blocks written.
  size_t count = p.mappings.size() < kMaxMappings ? p.mappings.size() : kMaxMappings;
  out += FormatText("\n\n[FIELDS]\nCOUNT  = %d\n", static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    const FieldMapping& m = p.mappings[i];
    int n = static_cast<int>(i);
    out += FormatText("TABLE_NAME_%02d   = \"%s\" \n", n, Cut(m.table, kFieldCapacity).c_str());
    out += FormatText("TABLE_FIELD_%02d  = \"%s\" \n", n, Cut(m.column, kFieldCapacity).c_str());
    out += FormatText("TABLE_FTYPE_%02d  = \"%s\" \n", n, Cut(m.column_type, kFieldCapacity).c_str());
    out += FormatText("MAPPED_TYPE_%02d  = \"%s\" \n", n, Cut(m.source_group, kFieldCapacity).c_str());
    out += FormatText("MAPPED_FIELD_%02d = \"%s\" \n", n, Cut(m.source_field, kFieldCapacity).c_str());
  }
  return out;
}
