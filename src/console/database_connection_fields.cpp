/*
 * Builds the connection and update-policy fields for a database profile and applies edits to them.
 * The text fields come from one table of entries holding member pointers, so the same entry serves
 * both drawing and setting. The database kind is recorded only through the port: `SetKind` writes
 * nothing but `port`, and `SetPort` refuses the ports that stand for the other kinds. The policy
 * choice is a position in a list built from the profile's own value, so drawing and setting have
 * to use the same `PolicyChoices` result.
 */
#include "console/database_connection_fields.h"

#include "console/reporting_fields.h"

namespace {

// Ports that `SetKind` writes for the SQL Server and JSON API kinds; MySQL gets 0.
constexpr int kSqlServerPort = 1433;
constexpr int kJsonPort = 2;
constexpr const char* kZeroOrOne = "The value is 0 or 1.";

// The order matches `KindPosition`: 0 MySQL, 1 SQL Server, 2 JSON API.
const std::vector<std::string> kKinds = {"MySQL", "SQL Server", "JSON API"};
const std::vector<std::string> kLocations = {"ODBC or Remote Database", "Local MDF File"};
// Day-count policies, listed after the three fixed policies.
const int kDayPolicies[] = {1, 10, 30, 90, 365};

// `member` points into `DatabaseProfile`, so one loop can read and write every text field. `limit`
// is the longest accepted value.
struct TextEntry {
  const char* key;
  const char* label;
  std::string DatabaseProfile::*member;
  size_t limit;
  const char* tooltip;
};

// The order here is the order the fields appear in on the panel.
const TextEntry kTexts[] = {
    {"server", "Server", &DatabaseProfile::server, 127,
     "The database server's name or address; for SQL Server the ODBC data source name, for the JSON kind the URL"},
    {"database", "Database", &DatabaseProfile::database, 63, "The name of the database on the server"},
    {"user", "User Name", &DatabaseProfile::user, 63, "The account that logs in to the database"},
    {"password", "Password", &DatabaseProfile::password, 63, "The account's password"},
    {"json_key_name", "API Key Header", &DatabaseProfile::json_key_name, 127,
     "The name of the header that carries the API key (JSON kind)"},
    {"json_key_value", "API Key", &DatabaseProfile::json_key_value, 127, "The API key sent in that header (JSON kind)"},
};

// Any kind other than SQL Server and JSON maps to position 0, MySQL.
int KindPosition(DbKind kind) {
  switch (kind) {
    case DbKind::kSqlServer: return 1;
    case DbKind::kJson: return 2;
    default: return 0;
  }
}

// Checks run in order: double quote, then line breaks or control characters, then length in bytes.
// With a limit of 63, a 64-character database name is refused.
std::string SetText(DatabaseProfile& profile, const TextEntry& entry, const std::string& value) {
  if (value.find('"') != std::string::npos) {
    return std::string("The ") + entry.label + " cannot hold a double quote (\"): a profile file cannot store it.";
  }
  if (!QuotableText(value)) return std::string("The ") + entry.label + " cannot hold line breaks or control characters.";
  if (value.size() > entry.limit) {
    return std::string("The ") + entry.label + " holds at most " + std::to_string(entry.limit) + " characters.";
  }
  profile.*entry.member = value;
  return {};
}

// Choosing the kind already in force leaves the port alone, so a custom MySQL port survives it.
// Switching to MySQL sets port 0, the default.
std::string SetKind(DatabaseProfile& profile, const std::string& value) {
  int at = 0;
  if (!ParseCount(value, static_cast<int>(kKinds.size()) - 1, at)) return "Choose MySQL, SQL Server or JSON API.";
  if (at == KindPosition(KindOf(profile))) return {};
  profile.port = at == 1 ? kSqlServerPort : at == 2 ? kJsonPort : 0;
  return {};
}

// Only MySQL keeps a free port. 3306 is accepted, while 1433 or 2 is refused because it would
// switch the kind.
std::string SetPort(DatabaseProfile& profile, const std::string& value) {
  if (KindOf(profile) != DbKind::kMySql) return "Only a MySQL database has a port of its own.";
  int port = 0;
  if (!ParseCount(value, 65535, port)) return "The port is a number from 0 (the default port) to 65535.";
  if (port == kSqlServerPort || port == kJsonPort) {
    return "Port " + std::to_string(port) + " would choose another kind of database; choose the kind instead.";
  }
  profile.port = port;
  return {};
}

// The choice list is rebuilt from the current value, so a position chosen on the drawn list still
// names the same policy. The overwrite flag is 0 only for the never-update policy.
std::string SetPolicy(DatabaseProfile& profile, const std::string& value) {
  const std::vector<int> policies = PolicyChoices(profile.overwrite_days);
  int at = 0;
  if (!ParseCount(value, static_cast<int>(policies.size()) - 1, at)) return "Choose one of the update policies.";
  profile.overwrite_days = policies[at];
  profile.overwrite = policies[at] == kPolicyNeverUpdate ? 0 : 1;
  return {};
}

}  // namespace

// The three fixed policies come first, then the five day counts. A value none of these eight
// entries matches, such as 7, is added as a ninth choice so it can still be shown.
std::vector<int> PolicyChoices(int overwrite_days) {
  std::vector<int> policies = {kPolicyNeverUpdate, kPolicyAlwaysUpdate, kPolicyUpdateAssetId};
  policies.insert(policies.end(), std::begin(kDayPolicies), std::end(kDayPolicies));
  bool listed = false;
  for (int p : policies) listed = listed || p == overwrite_days;
  if (!listed) policies.push_back(overwrite_days);
  return policies;
}

// The singular is used only for 1: "Update if newer than 1 day".
std::string PolicyChoiceText(int overwrite_days) {
  if (overwrite_days == kPolicyNeverUpdate) return "Always New Entry";
  if (overwrite_days == kPolicyAlwaysUpdate) return "Always Update";
  if (overwrite_days == kPolicyUpdateAssetId) return "Update Same AssetID";
  return "Update if newer than " + std::to_string(overwrite_days) + (overwrite_days == 1 ? " day" : " days");
}

// Fields depend on the kind. The API key fields appear only for JSON, the port only for MySQL, and
// Windows credentials and location only for SQL Server.
void AddConnectionFields(std::vector<PanelField>& fields, const DatabaseProfile& profile) {
  const DbKind kind = KindOf(profile);
  PanelField kind_field = MakePanelField("kind", "Database Type", kConnectionGroup, FieldKind::kChoice,
                                         std::to_string(KindPosition(kind)),
                                         "MySQL, SQL Server through ODBC, or a JSON web API");
  kind_field.choices = kKinds;
  fields.push_back(kind_field);
  for (const TextEntry& entry : kTexts) {
    const bool json_only =
        entry.member == &DatabaseProfile::json_key_name || entry.member == &DatabaseProfile::json_key_value;
    // Fields hidden for this kind can still be set through `SetConnectionField`, which does not
    // check the kind for text entries.
    if (json_only && kind != DbKind::kJson) continue;
    PanelField f = MakePanelField(entry.key, entry.label, kConnectionGroup, FieldKind::kText, profile.*entry.member,
                                  entry.tooltip);
    // Only the password is masked.
    f.masked = entry.member == &DatabaseProfile::password;
    fields.push_back(f);
  }
  if (kind == DbKind::kMySql) {
    fields.push_back(MakePanelField("port", "Port", kConnectionGroup, FieldKind::kNumber, std::to_string(profile.port),
                                    "The MySQL server's port; 0 for the default port 3306"));
  }
  if (kind == DbKind::kSqlServer) {
    fields.push_back(MakePanelField("windows_credentials", "Windows Credentials", kConnectionGroup, FieldKind::kCheck,
                                    profile.windows_credentials ? "1" : "0",
                                    "Logs in with the Windows account instead of the user name and password"));
    PanelField location = MakePanelField("local_file", "Location", kConnectionGroup, FieldKind::kChoice,
                                         profile.local_file ? "1" : "0",
                                         "An ODBC data source or remote server, or a local database file");
    location.choices = kLocations;
    fields.push_back(location);
  }
  PanelField policy = MakePanelField("policy", "When a row exists", kPolicyGroup, FieldKind::kChoice, {},
                                     "Whether a system already in the database gets a new row or its row updated");
  const std::vector<int> policies = PolicyChoices(profile.overwrite_days);
  for (size_t i = 0; i < policies.size(); ++i) {
    policy.choices.push_back(PolicyChoiceText(policies[i]));
    // `PolicyChoices` always contains the profile's own value, so exactly one position matches and
    // becomes the choice's value.
    if (policies[i] == profile.overwrite_days) policy.value = std::to_string(i);
  }
  fields.push_back(policy);
}

// Text entries are tried first. Returning nullopt rather than an error lets the caller report the
// key as unknown.
std::optional<std::string> SetConnectionField(DatabaseProfile& profile, const std::string& key,
                                              const std::string& value) {
  for (const TextEntry& entry : kTexts) {
    if (key == entry.key) return SetText(profile, entry, value);
  }
  if (key == "kind") return SetKind(profile, value);
  if (key == "port") return SetPort(profile, value);
  if (key == "policy") return SetPolicy(profile, value);
  // The two switches accept only what `ParseSwitch` takes, and refuse with the same 0-or-1
  // message.
  if (key == "windows_credentials") return ParseSwitch(value, profile.windows_credentials) ? "" : kZeroOrOne;
  if (key == "local_file") return ParseSwitch(value, profile.local_file) ? "" : kZeroOrOne;
  return std::nullopt;
}
