/*
 * Reads and writes the system-condition questionnaire files and the grade-name list in the dialect
 * of foundation/ini. ParseSystemConditionFile and FormatSystemConditionFile use the same section
 * and key spellings (CATAGORIES, CATAGORY_n, CHOICEn, GRADEn) on both sides, so text the editor
 * accepts reads back equal. SaveSystemConditionFile writes the formatted text whole, and
 * LoadSystemConditionFile resolves a name under the SystemCondition folder before parsing. SysCnd
 * reads SysCndGrades.ini and falls back to ten built-in names when it has none.
 */
#include "profiles/condition_file.h"

#include "foundation/ini.h"
#include "foundation/log.h"
#include "platform/fs.h"

namespace {

std::string SystemConditionFolder(const std::string& override_folder) {
  // With no override the path is relative, so it resolves against the working folder.
  return override_folder.empty() ? std::string("SystemCondition\\") : override_folder + "SystemCondition\\";
}

// Written at the top of every saved file, ahead of the [GENERAL] section.
constexpr const char* kConditionFileHead =
    "# This allows a user to pick between standard responses in the Edit Device / System Info window.\n"
    "# In addition to standard responses, the user may always type in their own comment if\n"
    "# none of the pre - generated choices are adequately describing the issue.\n"
    "#\n"
    "# This condition can be added to a database and non - empty fields will be added to System Reports.\n\n";

}  // namespace

std::vector<SystemConditionCategory> ParseSystemConditionFile(const std::string& text, std::string& log) {
  int count = 0;
  GetIniValue(text, "[GENERAL]", "CATAGORIES", count);
  // Example: CATAGORIES = 30 reads 24 categories and logs the truncation; a zero or negative count
  // reads none.
  if (count > kMaxConditionCategories) {
    count = kMaxConditionCategories;
    log += FormatText("System Condition categories exceeds maximum of %d.  Truncating.\n", kMaxConditionCategories);
  }
  std::vector<SystemConditionCategory> categories;
  for (int n = 0; n < count; ++n) {
    // With its bracket, so that "[CATAGORY_1]" never finds "[CATAGORY_10]".
    const std::string section = FormatText("[CATAGORY_%d]", n);
    SystemConditionCategory category;
    // The capacity caps the name at 31 characters, the same limit the editor enforces on input.
    GetIniValue(text, section, "NAME", category.name, kConditionNameCapacity);
    int multiple = 0;
    GetIniValue(text, section, "MULTISEL", multiple);
    category.multiple = multiple != 0;
    int choices = 0;
    GetIniValue(text, section, "CHOICES", choices);
    // Choices beyond 25 are dropped without any log line, unlike categories.
    if (choices > kMaxConditionChoices) choices = kMaxConditionChoices;
    for (int i = 0; i < choices; ++i) {
      SystemConditionChoice choice;
      GetIniValue(text, section, FormatText("CHOICE%d", i), choice.text, kConditionChoiceCapacity);
      // A missing GRADEn leaves the choice at grade 0, the first grade name.
      GetIniValue(text, section, FormatText("GRADE%d", i), choice.grade);
      category.choices.push_back(std::move(choice));
    }
    categories.push_back(std::move(category));
  }
  return categories;
}

std::string FormatSystemConditionFile(const std::vector<SystemConditionCategory>& categories) {
  std::string text = kConditionFileHead;
  // Categories are numbered from 0, the same numbering the parser loops over.
  text += FormatText("[GENERAL]\nCATAGORIES   =  %d\n", static_cast<int>(categories.size()));
  for (size_t n = 0; n < categories.size(); ++n) {
    const SystemConditionCategory& category = categories[n];
    text += FormatText("\n\n[CATAGORY_%d] \n", static_cast<int>(n));
    // The name is written inside quotes, which is why the editor refuses quote characters in
    // names.
    text += FormatText("NAME      = \"%s\" \n", category.name.c_str());
    text += FormatText("MULTISEL  = %d \n", category.multiple ? 1 : 0);
    text += FormatText("CHOICES   = %d \n", static_cast<int>(category.choices.size()));
    for (size_t i = 0; i < category.choices.size(); ++i) {
      text += FormatText("CHOICE%d    = \"%s\" \n", static_cast<int>(i), category.choices[i].text.c_str());
      text += FormatText("GRADE%d     = %d \n", static_cast<int>(i), category.choices[i].grade);
    }
  }
  return text;
}

bool SaveSystemConditionFile(const std::string& path, const std::vector<SystemConditionCategory>& categories) {
  return fs::SaveText(path, FormatSystemConditionFile(categories));
}

std::vector<SystemConditionCategory> LoadSystemConditionFile(const std::string& override_folder,
                                                             const std::string& name) {
  WriteLogF(0, "LoadSystemConditionFile(%s)\n", name.c_str());
  // Rejects an empty name or one that is not a single plain file name, so the name cannot reach
  // outside the folder.
  if (name.empty() || !fs::IsPlainFileName(name)) {
    WriteLog("No SystemCondition file.\n", 0);
    return {};
  }
  std::string file = name;
  // "Desk" becomes "Desk.scnd", while "Desk.SCND" is left as it is.
  if (!fs::EndsWithIgnoreCase(file, ".scnd")) file += ".scnd";
  const std::string path = SystemConditionFolder(override_folder) + file;
  if (!fs::Exists(path)) {
    WriteLog("File Handle Not Valid (file not found)\n", 0);
    return {};
  }
  std::optional<std::string> text = LoadSettingsText(path);
  if (!text) {
    WriteLog("No SystemCondition file.\n", 0);
    return {};
  }
  std::string log;
  std::vector<SystemConditionCategory> categories = ParseSystemConditionFile(*text, log);
  if (!log.empty()) WriteLog(log, 0);
  return categories;
}

std::vector<std::string> ParseConditionGradeNames(const std::string& text) {
  int count = 0;
  GetIniValue(text, "[SysCnd]", "GRADE_COUNT", count);
  if (count > kMaxConditionGradeNames) count = kMaxConditionGradeNames;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name;
    GetIniValue(text, "[SysCnd]", FormatText("GRADE_%d", i), name, 31);
    // Missing names are still added as empty strings, so grade numbers keep their positions.
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> SysCnd(const std::string& override_folder) {
  std::optional<std::string> text = LoadSettingsText(SystemConditionFolder(override_folder) + "SysCndGrades.ini");
  std::vector<std::string> names;
  if (text) names = ParseConditionGradeNames(*text);
  // With these defaults grade 0 is "C9" and grade 9 is "C0".
  if (names.empty()) names = {"C9", "C8", "C7", "C6", "C5", "C4", "C3", "C2", "C1", "C0"};
  return names;
}
