// User-field templates (".usr"): the custom fields (job, customer, purchase order...) a site
// asks for each processed machine, with their display names and value types.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxUserFields = 12;

// Value type bits.
constexpr int kUserFieldRequired = 1;
constexpr int kUserFieldDevice = 16;
constexpr int kUserFieldSystem = 32;

struct UserFieldRecord {
  std::string name;          // 79; "<PROMPT2:Job>", "<FILE:...>" and token forms too
  std::string display_name;  // 23
  int value_type = kUserFieldDevice;
  std::string value;         // 259
};

// The name shown for a field: the first 23 characters; for "<PROMPT" and "<FILE" names the
// text after the first ":" cut at its last "." (or its last ">"), then after its last
// backslash or slash.
std::string UserFieldDisplayName(const std::string& name);

// The fields of a template's text (at most 12); `log` receives the per-field lines.
std::vector<UserFieldRecord> ParseUserFieldTemplate(const std::string& text, std::string& log);

// Loads "<name>.usr" of the override folder's "UserFieldTemplates" (path templates expanded).
// False, with the log line, when the name is empty or starts with ".", or the file cannot be
// read; `fields` is then left as it was.
bool LoadUserFields(const std::string& override_folder, const std::string& name,
                    std::vector<UserFieldRecord>& fields);

// The prompt number of a "<PROMPTn:...>" field name, 0 for any other name.
int UserFieldPromptNumber(const std::string& name);
