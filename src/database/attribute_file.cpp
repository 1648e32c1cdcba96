/*
 * Reads and writes a profile's two attribute-name lists as INI-style text, capping each list at
 * kMaxAttributes names. ParseAttributeFile and FormatAttributeFile map a JsonAttributes to the
 * [SYSTEM] and [DEVICE] sections through ReadList and WriteList. LoadAttributeFile and
 * SaveAttributeFile add the file's path in the Database folder around them.
 */
#include "database/attribute_file.h"

#include "database/sheet_columns.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "platform/fs.h"

namespace {

constexpr size_t kNameCapacity = 127;

// Adds one entry for each index below COUNT, whether or not its ATTRIBUTE_NAME_nn key is present,
// and stops at kMaxAttributes: a COUNT of 80 yields 63 names, and a COUNT of zero or below yields
// none.
std::vector<std::string> ReadList(const std::string& text, const char* section) {
  std::vector<std::string> list;
  int32_t count = 0;
  GetIniValue(text, section, "COUNT", count);
  for (int i = 0; i < count && list.size() < kMaxAttributes; ++i) {
    std::string name;
    GetIniValue(text, section, FormatText("ATTRIBUTE_NAME_%02d", i), name, kNameCapacity);
    list.push_back(name);
  }
  return list;
}

// COUNT is written as the clipped size, and each name is cut to kNameCapacity characters before
// IniSafeString, so the text stays within what ReadList reads back.
std::string WriteList(const std::vector<std::string>& list) {
  size_t count = list.size() < kMaxAttributes ? list.size() : kMaxAttributes;
  std::string out = FormatText("COUNT     = %d\n", static_cast<int>(count));
  for (size_t i = 0; i < count; ++i) {
    std::string name = IniSafeString(list[i].substr(0, kNameCapacity));
    out += FormatText("ATTRIBUTE_NAME_%02d   = \"%s\" \n", static_cast<int>(i), name.c_str());
  }
  return out;
}

}  // namespace

std::string AttributeFilePath(const std::string& profile_name) {
  return std::string(TemplateFolderName(TemplateKind::kDatabase)) + "\\" + fs::CleanNamePart(profile_name) +
         "_Attributes.txt";
}

std::string FormatAttributeFile(const JsonAttributes& attributes) {
  return "[SYSTEM]\n" + WriteList(attributes.system) + "\n[DEVICE]\n" + WriteList(attributes.device);
}

JsonAttributes ParseAttributeFile(const std::string& text) {
  return JsonAttributes{ReadList(text, "[SYSTEM]"), ReadList(text, "[DEVICE]")};
}

// When the sheet supplies the system names, the device list is left as it was and the file is not
// read.
int LoadAttributeFile(const DatabaseProfile& profile, const std::string& profile_name, JsonAttributes& attributes) {
  if (SheetColumnNames(profile, attributes.system)) return 1;
  std::optional<std::string> text = LoadSettingsText(AttributeFilePath(profile_name));
  if (!text) return 0;
  attributes = ParseAttributeFile(*text);
  return 1;
}

bool SaveAttributeFile(const std::string& profile_name, const JsonAttributes& attributes) {
  const std::string path = AttributeFilePath(profile_name);
  // The folder is created first so that the save does not fail merely because Database does not
  // exist yet.
  fs::CreateDirectories(TemplateFolderName(TemplateKind::kDatabase));
  if (fs::SaveText(path, FormatAttributeFile(attributes))) return true;
  WriteLogF(0, "SaveAttributeFile: could not write %s\n", path.c_str());
  return false;
}

bool AddAttribute(std::vector<std::string>& list, const std::string& name) {
  if (list.size() >= kMaxAttributes) return false;
  list.push_back(name);
  return true;
}
