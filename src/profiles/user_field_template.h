// User-field templates (".usr"): the custom fields (job, customer, purchase order...) a site
// asks for each processed machine, with their display names and value types; and the
// server's current field list, the template loaded last.
#pragma once

#include <memory>
#include <string>
#include <vector>

constexpr int kMaxUserFields = 12;
constexpr size_t kUserFieldNameCapacity = 79;
constexpr size_t kUserFieldDisplayCapacity = 23;
constexpr size_t kUserFieldValueCapacity = 259;

// Value type bits.
constexpr int kUserFieldRequired = 1;
constexpr int kUserFieldDevice = 16;
constexpr int kUserFieldSystem = 32;

struct UserFieldRecord {
  std::string name;          // 79; "<PROMPT2:Job>", "<FILE:...>" and token forms too
  std::string display_name;  // 23
  int value_type = kUserFieldDevice;
  std::string value;         // 259

  bool operator==(const UserFieldRecord&) const = default;
};

// The name shown for a field: the first 23 characters; for "<PROMPT" and "<FILE" names the
// text after the first ":" cut at its last "." (or its last ">"), then after its last
// backslash or slash.
std::string UserFieldDisplayName(const std::string& name);

// The fields of a template's text (at most 12); `log` receives the per-field lines.
std::vector<UserFieldRecord> ParseUserFieldTemplate(const std::string& text, std::string& log);

// The written layout of a template (LF line ends; at most the first 12 fields). A value is
// written "N/A" when its value type is exactly 1; quotes and line breaks in texts are made
// safe so the file always reads back.
std::string FormatUserFieldTemplate(const std::vector<UserFieldRecord>& fields);

// The override folder's template folder, "<override>UserFieldTemplates".
std::string UserFieldTemplateFolder(const std::string& override_folder);
// A template's file name: `name` with ".usr" appended unless it ends in ".usr" or ".USR".
std::string UserFieldTemplateFileName(const std::string& name);

// Writes `fields` as "<name>.usr" (file-name rule above) into the override folder's template
// folder through a whole-file save. False, nothing written, for a name that is not one
// plain file name or when the save fails.
bool SaveUserFieldTemplate(const std::string& override_folder, const std::string& name,
                           const std::vector<UserFieldRecord>& fields);

// Loads "<name>.usr" of the override folder's "UserFieldTemplates" (path templates expanded,
// kept inside that folder). False, with the log line, when the name is empty or starts with
// ".", or the file cannot be read or is empty; `fields` is then left as it was. Never writes.
bool LoadUserFields(const std::string& override_folder, const std::string& name,
                    std::vector<UserFieldRecord>& fields);

// The current field list: a snapshot any thread may hold; a load publishes a new one.
std::shared_ptr<const std::vector<UserFieldRecord>> CurrentUserFields();
void SetCurrentUserFields(std::vector<UserFieldRecord> fields);

// Loads the template `name` of the override folder into the current field list (kept as it
// was when the load fails). When the name has a folder part named "config", the profile's
// template name becomes the name from that "config" on. False when nothing was loaded.
bool LoadUserFields(const std::string& name);

// The prompt number of a "<PROMPTn:...>" field name, 0 for any other name.
int UserFieldPromptNumber(const std::string& name);
