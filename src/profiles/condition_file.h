// System-condition files (".scnd"): the cosmetic questionnaire of categories with graded
// choices, and the grade-name list "SysCndGrades.ini" their grade numbers index.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxConditionCategories = 24;
constexpr int kMaxConditionChoices = 25;
constexpr int kMaxConditionGradeNames = 16;

constexpr size_t kConditionNameCapacity = 31;
constexpr size_t kConditionChoiceCapacity = 255;

struct SystemConditionChoice {
  std::string text;  // 255
  int grade = 0;     // index into the grade names
  bool operator==(const SystemConditionChoice&) const = default;
};

struct SystemConditionCategory {
  std::string name;  // 31
  bool multiple = false;
  std::vector<SystemConditionChoice> choices;
  bool operator==(const SystemConditionCategory&) const = default;
};

// The categories of a condition file's text; `log` receives the truncation line.
std::vector<SystemConditionCategory> ParseSystemConditionFile(const std::string& text, std::string& log);

// The written layout of a condition file (LF line ends; the save makes them CR LF).
std::string FormatSystemConditionFile(const std::vector<SystemConditionCategory>& categories);
// Writes the categories to `path` whole (fs::SaveText); false when the file was not written.
bool SaveSystemConditionFile(const std::string& path, const std::vector<SystemConditionCategory>& categories);

// "<folder>SystemCondition\<name>.scnd" (".scnd" added when missing) under the override
// folder, or the working folder's "SystemCondition" without one. Logs the load and why
// nothing was read; a missing or empty file, or a name that is not one plain file name,
// gives no categories.
std::vector<SystemConditionCategory> LoadSystemConditionFile(const std::string& override_folder,
                                                             const std::string& name);

// The grade names of a "SysCndGrades.ini" text (at most 16); empty when it names none.
std::vector<std::string> ParseConditionGradeNames(const std::string& text);
// The grade names of the folder's "SysCndGrades.ini", or "C9" to "C0" when it has none.
std::vector<std::string> SysCnd(const std::string& override_folder);
