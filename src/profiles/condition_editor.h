// The condition-file editor of the PXE configuration: the ".scnd" files of the override
// folder's "SystemCondition", one of them loaded, its categories and their graded choices.
// Every change rewrites the whole file; a change the file cannot hold is refused with a box
// and leaves the file as it was.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "profiles/condition_file.h"

// The editor limits: categories are added while fewer than this exist, choices while a
// category holds no more than kConditionEditorChoices - 1.
constexpr int kConditionEditorCategories = 23;
constexpr int kConditionEditorChoices = 24;

struct ConditionEditorView {
  std::vector<std::string> files;  // names without ".scnd"
  std::string file;                // the loaded one, "" for none
  std::vector<SystemConditionCategory> categories;
  std::vector<std::string> grades;  // the grade names a choice's grade number indexes
  int category = -1;                // the chosen category, -1 for none
  int choice = -1;                  // the chosen choice of that category, -1 for none
  // What the operator typed or chose for the next add or update.
  std::string category_name;
  bool multiple = false;
  std::string choice_text;
  int grade = 0;
};

// The folder the editor lists and writes: the override folder's "SystemCondition".
std::string ConditionEditorFolder();
// The ".scnd" files there, names without the extension, sorted ignoring case.
std::vector<std::string> ConditionFileNames();

class ConditionEditor {
 public:
  // The opening state: the file list, the profile's condition file (or the first) loaded,
  // the grade names read again.
  void Open();
  ConditionEditorView View();

  // False when there is no such entry.
  bool ChooseFile(const std::string& name);
  bool ChooseCategory(int at);
  bool ChooseChoice(int at);
  void SetCategoryName(const std::string& name);
  void SetMultiple(bool multiple);
  void SetChoiceText(const std::string& text);
  bool SetGrade(int at);

  // The commands; false when nothing changed (a box may have said why).
  bool AddCategory();
  bool UpdateCategory();
  bool DeleteCategory();
  bool AddChoice();
  bool UpdateChoice();
  bool DeleteChoice();
  // Writes the current categories to `name` (".scnd" appended) and makes it the current file.
  bool NewFile(const std::string& name);
  // Deletes the current file; the first file left is loaded.
  bool DeleteFile();

 private:
  void LoadLocked(const std::string& file);  // mutex_ held
  // Writes `categories` to the current file; on success they become the editor's.
  bool SaveLocked(std::vector<SystemConditionCategory> categories);
  void ChooseCategoryLocked(int at);

  std::mutex mutex_;
  ConditionEditorView view_;
};

ConditionEditor& GetConditionEditor();
