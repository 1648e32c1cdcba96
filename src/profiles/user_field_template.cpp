#include "profiles/user_field_template.h"

#include <cctype>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "platform/fs.h"

std::string UserFieldDisplayName(const std::string& name) {
  if (name.find("<PROMPT") == std::string::npos && name.find("<FILE") == std::string::npos) {
    return name.substr(0, 23);
  }
  size_t colon = name.find(':');
  std::string text = colon == std::string::npos ? name : name.substr(colon + 1);
  size_t cut = text.rfind('.');
  if (cut == std::string::npos) cut = text.rfind('>');
  if (cut != std::string::npos) text.resize(cut);
  size_t slash = text.find_last_of("\\/");
  if (slash != std::string::npos) text = text.substr(slash + 1);
  return text.substr(0, 23);
}

std::vector<UserFieldRecord> ParseUserFieldTemplate(const std::string& text, std::string& log) {
  const char* section = "[REPORT_TEMPLATE]";
  int count = 0;
  GetIniValue(text, section, "USER_FIELDS", count);
  if (count > kMaxUserFields) count = kMaxUserFields;
  if (count < 0) count = 0;
  log += FormatText("%d userfields\n----------------------\n", count);
  std::vector<UserFieldRecord> fields;
  for (int i = 0; i < count; ++i) {
    UserFieldRecord field;
    GetIniValue(text, section, FormatText("USER_FIELD_NAME_%02d", i), field.name, 79);
    field.display_name = UserFieldDisplayName(field.name);
    int type = 0;
    GetIniValue(text, section, FormatText("USER_FIELD_VALUE_TYPE_%02d", i), type);
    if ((type & kUserFieldSystem) == 0) type |= kUserFieldDevice;
    field.value_type = type;
    GetIniValue(text, section, FormatText("USER_FIELD_VALUE_%02d", i), field.value, 259);
    log += FormatText("  %d) Type %d    %s\n", i, field.value_type, field.name.c_str());
    fields.push_back(std::move(field));
  }
  return fields;
}

bool LoadUserFields(const std::string& override_folder, const std::string& name,
                    std::vector<UserFieldRecord>& fields) {
  if (name.empty() || name[0] == '.') return false;
  std::string file = name;
  if (file.size() < 4 || file.compare(file.size() - 4, 4, ".usr") != 0) file += ".usr";
  const std::string path = ExpandTemplate(override_folder + "UserFieldTemplates\\" + file);
  WriteLogF(0, "\nLoadUserFields: %s\n", path.c_str());
  std::string text;
  if (!fs::ReadText(path, text)) {
    WriteLog("Could not open user field file for parsing.\n", 0);
    return false;
  }
  if (text.empty()) {
    WriteLog("0 File Size\n", 0);
    return false;
  }
  std::string log;
  fields = ParseUserFieldTemplate(text, log);
  WriteLog(log + "\n\n", 0);
  return true;
}

int UserFieldPromptNumber(const std::string& name) {
  size_t at = name.find("<PROMPT");
  if (at == std::string::npos) return 0;
  size_t i = at + 7;
  int number = 0;
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && number < 1000) {
    number = number * 10 + (name[i] - '0');
    ++i;
  }
  return number;
}
