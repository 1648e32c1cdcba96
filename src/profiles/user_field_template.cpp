/*
 * Reads and writes user-field template files: a [REPORT_TEMPLATE] section holding a USER_FIELDS
 * count and, for each index, NAME, VALUE_TYPE and VALUE keys. Loading resolves the name under the
 * override folder's "UserFieldTemplates", parses it and publishes the fields as an immutable
 * shared list. CurrentUserFields hands that list out under a mutex, and SetCurrentUserFields swaps
 * in a new one, so readers keep the snapshot they already hold. Saving formats a list back into
 * the same keys, and loading may also rewrite the profile's template setting.
 */
#include "profiles/user_field_template.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/path_template.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"

namespace {

constexpr const char* kSection = "[REPORT_TEMPLATE]";

// The list starts empty rather than null, and each replacement is a new make_shared, so
// CurrentUserFields never hands out null.
struct CurrentList {
  std::mutex mutex;
  std::shared_ptr<const std::vector<UserFieldRecord>> fields = std::make_shared<std::vector<UserFieldRecord>>();
};

CurrentList& Current() {
  static CurrentList list;
  return list;
}

// A template name is one file name of the template folder.
bool PlainFileName(const std::string& name) {
  // No separators, colon, quote or control characters, and neither "." nor "..": the name cannot
  // leave the template folder.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == '"' || c == ':') return false;
  }
  return true;
}

// Position of a folder part "config" of `name` (one followed by a separator), or npos.
size_t ConfigFolderAt(const std::string& name) {
  // "old\\config\\Gold.usr" gives 4. "myconfig\\x" is skipped because no separator comes before
  // the letters. A trailing "config" is skipped because no separator follows it.
  for (size_t at = name.find("config"); at != std::string::npos; at = name.find("config", at + 1)) {
    const bool starts_part = at == 0 || name[at - 1] == '\\' || name[at - 1] == '/';
    const size_t after = at + 6;
    if (starts_part && after < name.size() && (name[after] == '\\' || name[after] == '/')) return at;
  }
  return std::string::npos;
}

}  // namespace

std::string UserFieldDisplayName(const std::string& name) {
  if (name.find("<PROMPT") == std::string::npos && name.find("<FILE") == std::string::npos) {
    // Names that are neither prompts nor file fields are shown as stored, cut to
    // kUserFieldDisplayCapacity.
    return name.substr(0, kUserFieldDisplayCapacity);
  }
  size_t colon = name.find(':');
  std::string text = colon == std::string::npos ? name : name.substr(colon + 1);
  // "<PROMPT1:Asset Tag>" has no ".", so the cut is at ">", giving "Asset Tag".
  // "<FILE:C:\\data\\sn.txt>" is cut at the last ".", then after the last separator, giving "sn".
  size_t cut = text.rfind('.');
  if (cut == std::string::npos) cut = text.rfind('>');
  if (cut != std::string::npos) text.resize(cut);
  size_t slash = text.find_last_of("\\/");
  if (slash != std::string::npos) text = text.substr(slash + 1);
  return text.substr(0, kUserFieldDisplayCapacity);
}

std::vector<UserFieldRecord> ParseUserFieldTemplate(const std::string& raw, std::string& log) {
  // The file is read as the C string it always was: it ends at its first NUL byte.
  const std::string text = raw.substr(0, raw.find('\0'));
  int count = 0;
  GetIniValue(text, kSection, "USER_FIELDS", count);
  // The count is held to 0 through kMaxUserFields, whatever the file states.
  if (count > kMaxUserFields) count = kMaxUserFields;
  if (count < 0) count = 0;
  log += FormatText("%d userfields\n----------------------\n", count);
  std::vector<UserFieldRecord> fields;
  for (int i = 0; i < count; ++i) {
    UserFieldRecord field;
    GetIniValue(text, kSection, FormatText("USER_FIELD_NAME_%02d", i), field.name, kUserFieldNameCapacity);
    field.display_name = UserFieldDisplayName(field.name);
    int type = 0;
    GetIniValue(text, kSection, FormatText("USER_FIELD_VALUE_TYPE_%02d", i), type);
    // A type without the system bit gets the device bit, so every parsed field is one or the
    // other.
    if ((type & kUserFieldSystem) == 0) type |= kUserFieldDevice;
    field.value_type = type;
    GetIniValue(text, kSection, FormatText("USER_FIELD_VALUE_%02d", i), field.value, kUserFieldValueCapacity);
    log += FormatText("  %d) Type %d    %s\n", i, field.value_type, field.name.c_str());
    fields.push_back(std::move(field));
  }
  return fields;
}

std::string FormatUserFieldTemplate(const std::vector<UserFieldRecord>& fields) {
  // Fields past kMaxUserFields are not written.
  const int count = static_cast<int>(std::min<size_t>(fields.size(), kMaxUserFields));
  std::string text = FormatText("[REPORT_TEMPLATE]\n  USER_FIELDS                 = %d\n", count);
  for (int i = 0; i < count; ++i) {
    const UserFieldRecord& f = fields[i];
    // The value is written as "N/A" only when the type is exactly the required bit and nothing
    // else.
    const std::string value = f.value_type == kUserFieldRequired ? "N/A" : IniSafeString(f.value);
    text += FormatText("  USER_FIELD_NAME_%02d          = \"%s\"\n", i, IniSafeString(f.name).c_str());
    text += FormatText("  USER_FIELD_VALUE_TYPE_%02d  = %d\n", i, f.value_type);
    text += FormatText("  USER_FIELD_VALUE_%02d         = \"%s\"\n", i, value.c_str());
  }
  return text;
}

std::string UserFieldTemplateFolder(const std::string& override_folder) {
  return override_folder + "UserFieldTemplates";
}

std::string UserFieldTemplateFileName(const std::string& name) {
  if (name.size() >= 4) {
    const std::string end = name.substr(name.size() - 4);
    // Only ".usr" and ".USR" are recognised. "x.Usr" therefore becomes "x.Usr.usr".
    if (end == ".usr" || end == ".USR") return name;
  }
  return name + ".usr";
}

bool SaveUserFieldTemplate(const std::string& override_folder, const std::string& name,
                           const std::vector<UserFieldRecord>& fields) {
  // The name is refused before the folder is created, so a rejected name leaves the disk
  // unchanged.
  if (!PlainFileName(name)) return false;
  const std::string folder = UserFieldTemplateFolder(override_folder);
  if (!fs::CreateDirectories(fs::Resolve(folder))) return false;
  return fs::SaveText(fs::Resolve(folder + "\\" + UserFieldTemplateFileName(name)), FormatUserFieldTemplate(fields));
}

bool LoadUserFields(const std::string& override_folder, const std::string& name,
                    std::vector<UserFieldRecord>& fields) {
  // A leading "." refuses both ".." and a bare ".usr".
  if (name.empty() || name[0] == '.') return false;
  const std::string folder = UserFieldTemplateFolder(override_folder);
  const std::string file = ExpandTemplate(UserFieldTemplateFileName(name));
  WriteLogF(0, "\nLoadUserFields: %s\n", (folder + "\\" + file).c_str());
  // The name comes from a profile on the clients' share: it may not leave the folder.
  std::optional<std::string> path = fs::ResolveUnder(folder, file);
  std::string text;
  if (!path || !fs::ReadText(*path, text)) {
    WriteLog("Could not open user field file for parsing.\n", 0);
    return false;
  }
  // An empty file counts as a failure, so the caller keeps its previous field list.
  if (text.empty()) {
    WriteLog("0 File Size\n", 0);
    return false;
  }
  std::string log;
  fields = ParseUserFieldTemplate(text, log);
  WriteLog(log + "\n\n", 0);
  return true;
}

std::shared_ptr<const std::vector<UserFieldRecord>> CurrentUserFields() {
  std::lock_guard<std::mutex> lock(Current().mutex);
  return Current().fields;
}

void SetCurrentUserFields(std::vector<UserFieldRecord> fields) {
  auto snapshot = std::make_shared<const std::vector<UserFieldRecord>>(std::move(fields));
  std::lock_guard<std::mutex> lock(Current().mutex);
  Current().fields = std::move(snapshot);
}

bool LoadUserFields(const std::string& name) {
  std::vector<UserFieldRecord> fields;
  if (!LoadUserFields(State().override_folder, name, fields)) return false;
  // The current list is replaced only after a successful read and parse.
  SetCurrentUserFields(std::move(fields));
  // Older profiles name the template by a path into the server's "config" folder; only such
  // a folder part is taken, never a name that merely holds the letters.
  const size_t at = ConfigFolderAt(name);
  if (at != std::string::npos) {
    const std::string relative = name.substr(at);
    // "D:\\srv\\config\\A.usr" becomes "config\\A.usr". The settings are updated only when they
    // differ.
    if (GetProductSettings()->user_fields_template != relative) {
      UpdateProductSettings([&](ProductSettings& s) { s.user_fields_template = relative; });
    }
  }
  return true;
}

int UserFieldPromptNumber(const std::string& name) {
  size_t at = name.find("<PROMPT");
  if (at == std::string::npos) return 0;
  size_t i = at + 7;
  int number = 0;
  // Reads the digits after "<PROMPT". "<PROMPT12:x>" gives 12, and no digits gives 0. Reading
  // stops once the number reaches 1000, so long runs of digits cannot overflow.
  while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && number < 1000) {
    number = number * 10 + (name[i] - '0');
    ++i;
  }
  return number;
}
