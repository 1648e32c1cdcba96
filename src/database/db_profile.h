// Database profiles: where the customer's database is, how to log in, how existing rows are
// treated, and which column of which table receives which value of a processed system.
// Profiles are "<name>.ini" files of the "Database" template folder, kept byte for byte.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxMappings = 128;

// Update policies (OVERWRITE_DAYS); any other value n is "Update if newer than n days".
constexpr int kPolicyNeverUpdate = 0;
constexpr int kPolicyAlwaysUpdate = 10000;
constexpr int kPolicyUpdateAssetId = 10001;

enum class DbKind { kMySql, kSqlServer, kJson };

// Source groups a mapping can point at.
constexpr const char* kDeviceFields = "Device Fields";
constexpr const char* kSystemFields = "System Fields";
constexpr const char* kTestFields = "Test/Imaging Fields";
constexpr const char* kUserFields = "User Fields";
constexpr const char* kPricingFields = "Market Pricing Fields";

// One mapping: table, column (optionally followed by " (" and its type as the panel shows
// it), column type as the database reports it, source group and source field.
struct FieldMapping {
  std::string table, column, column_type, source_group, source_field;  // 63 characters each
  bool operator==(const FieldMapping&) const = default;
};

// The mapping's column name: its column cut at " (".
std::string MappedColumnName(const FieldMapping& mapping);

struct DatabaseProfile {
  int version = 0;
  int port = 0;  // 1433 SQL Server, 2 JSON web API, anything else MySQL
  std::string server;    // 127
  std::string database;  // 63
  std::string user;      // 63
  std::string password;  // 63
  int overwrite = 0;
  int windows_credentials = 0;
  int overwrite_days = kPolicyNeverUpdate;
  int local_file = 0;
  std::string json_key_name, json_key_value;
  std::vector<FieldMapping> mappings;  // at most kMaxMappings
};

DbKind KindOf(const DatabaseProfile& profile);
// The MySQL port to connect to: PORT itself unless it is 0, 2 or 1433 (then 0: the
// connector's default).
unsigned MySqlPortOf(const DatabaseProfile& profile);
// "Never Update", "Always Update", "Update AssetID" or "Update if newer than %d days".
std::string PolicyText(int overwrite_days);

// The profile file's text and back. Parsing skips mappings with an empty table, keeps at
// most kMaxMappings, renames and drops the retired source fields.
DatabaseProfile ParseDatabaseProfile(const std::string& text);
std::string FormatDatabaseProfile(const DatabaseProfile& profile);

// Finds a profile by name or path (the "Database" template folder) and reads it. Returns 1
// when read; 0 when not found, empty, unreadable (each with its log line). `found_path`
// receives the file's path.
int LoadDatabaseConfig(const std::string& name, DatabaseProfile& profile, std::string* found_path = nullptr);
// Writes the profile atomically ("<name>.ini" added when missing; a plain name goes to the
// "Database" folder). A profile of the hosted service is written with the hosted connection
// values. False when not written.
bool SaveDatabaseConfig(const DatabaseProfile& profile, const std::string& file_name);
// Whether a SERVER value names the maker's hosted asset-tracking service.
bool IsHostedService(const std::string& server);

// The source fields of a group in the panel's order (user fields: from the user-field
// template in force).
std::vector<std::string> SourceFieldsOf(const std::string& group);
