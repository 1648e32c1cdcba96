// The "System Condition File" window: the condition file, its categories and the graded
// choices of the chosen category, drawn from the condition editor.
#include "console/panels.h"
#include "console/profile_windows.h"
#include "console/reporting_fields.h"
#include "platform/console.h"
#include "profiles/condition_editor.h"
#include "profiles/pxe_windows.h"

namespace {

constexpr const char* kFileGroup = "Condition file";
constexpr const char* kCategoryGroup = "Categories";
constexpr const char* kChoiceGroup = "Choices";

// A negative index means nothing is selected and becomes "", so the table shows no selected row; 2
// becomes "2".
std::string Position(int at) { return at < 0 ? std::string() : std::to_string(at); }

// A grade number as the grade list names it; a number outside the list stands as itself.
std::string GradeText(const ConditionEditorView& view, int grade) {
  return grade >= 0 && grade < static_cast<int>(view.grades.size()) ? view.grades[grade] : std::to_string(grade);
}

// Each category's row key is its index, so choosing a row sends that index back through SetField's
// "CATEGORIES" branch. The table's value is the current selection.
PanelField CategoryTable(const ConditionEditorView& view) {
  PanelField f = MakePanelField("CATEGORIES", "Questions of this file", kCategoryGroup, FieldKind::kTable, Position(view.category),
                                "Choose a category to edit it and its choices");
  f.columns = {"Category", "Allow Multiple Selections", "Choices"};
  for (size_t i = 0; i < view.categories.size(); ++i) {
    const SystemConditionCategory& c = view.categories[i];
    f.rows.push_back({c.name, c.multiple ? "Yes" : "No", std::to_string(c.choices.size())});
    f.row_keys.push_back(std::to_string(i));
  }
  return f;
}

PanelField ChoiceTable(const ConditionEditorView& view) {
  // The category's name is read only when a category is chosen (index 0 or more); the editor's
  // view must keep that index inside `categories`.
  const std::string label =
      view.category >= 0 ? "Answers to " + view.categories[view.category].name : "Choose a category to see its answers";
  PanelField f = MakePanelField("CHOICES", label, kChoiceGroup, FieldKind::kTable, Position(view.choice),
                                "Choose a choice to edit its description and grade");
  f.columns = {"Choice", "Grade"};
  // With no category chosen the table stays empty, and its label asks for a choice.
  if (view.category >= 0) {
    const std::vector<SystemConditionChoice>& choices = view.categories[view.category].choices;
    for (size_t i = 0; i < choices.size(); ++i) {
      f.rows.push_back({choices[i].text, GradeText(view, choices[i].grade)});
      f.row_keys.push_back(std::to_string(i));
    }
  }
  return f;
}

// The whole window is built from one View() snapshot, so all fields agree. Buttons follow the
// selection: the category actions need a chosen category, and the choice edits need both a
// category and a choice.
std::vector<PanelField> ConditionFields() {
  const ConditionEditorView view = GetConditionEditor().View();
  const bool category = view.category >= 0;
  const bool choice = category && view.choice >= 0;
  std::vector<PanelField> fields;

  // Holds the list position of the file being edited; it stays -1 when that file is not in the
  // list, so no file shows as chosen.
  int file = -1;
  for (size_t i = 0; i < view.files.size(); ++i) {
    if (view.files[i] == view.file) file = static_cast<int>(i);
  }
  fields.push_back(IndexChoiceField("CONDITION_FILE", "System Condition File", kFileGroup, view.files, file,
                                    "The condition file being edited: every change is saved to it at once"));
  PanelField create = ButtonField("new_file", "New File...", kFileGroup,
                                  "Saves the categories shown under a new file name, which becomes the file edited");
  create.prompt = "New condition file name";
  fields.push_back(create);
  fields.push_back(ButtonField("delete_file", "Delete File", kFileGroup, "Deletes the condition file being edited",
                               !view.file.empty()));

  fields.push_back(CategoryTable(view));
  fields.push_back(MakePanelField("CATEGORY_NAME", "Category Name", kCategoryGroup, FieldKind::kText,
                                  view.category_name, "At most 31 characters"));
  fields.push_back(MakePanelField("MULTISEL", "Allow Multiple Selections", kCategoryGroup, FieldKind::kCheck,
                                  view.multiple ? "1" : "0", "The operator may pick more than one choice"));
  fields.push_back(ButtonField("category_add", "Add Category", kCategoryGroup, "Adds a category without choices",
                               static_cast<int>(view.categories.size()) < kConditionEditorCategories));
  fields.push_back(ButtonField("category_update", "Update Category", kCategoryGroup,
                               "Gives the chosen category this name and setting", category));
  fields.push_back(ButtonField("category_delete", "Delete Category", kCategoryGroup,
                               "Deletes the chosen category and its choices", category));

  fields.push_back(ChoiceTable(view));
  fields.push_back(MakePanelField("CHOICE_TEXT", "Choice Description", kChoiceGroup, FieldKind::kText,
                                  view.choice_text, "At most 255 characters"));
  // A grade at or past the end of the grade list, for example grade 7 with 5 grades, is passed as
  // -1 so that no grade shows as chosen.
  const int grade = view.grade < static_cast<int>(view.grades.size()) ? view.grade : -1;
  fields.push_back(IndexChoiceField("GRADE", "Grade", kChoiceGroup, view.grades, grade,
                                    "The cosmetic grade this choice gives (SysCndGrades.ini)", choice));
  fields.push_back(ButtonField("choice_add", "Add Choice", kChoiceGroup,
                               "Adds the description to the chosen category with the first grade", category));
  fields.push_back(ButtonField("choice_update", "Update Choice", kChoiceGroup,
                               "Gives the chosen choice this description and grade", choice));
  fields.push_back(ButtonField("choice_delete", "Delete Choice", kChoiceGroup, "Deletes the chosen choice", choice));
  return fields;
}

// A table row's key, or "" for none (-1).
bool ParseRow(const std::string& value, int& at) {
  if (value.empty() || value == "-1") {
    at = -1;
    return true;
  }
  return ParseCount(value, 1000, at);
}

// Each key goes to one editor setter. A parse failure or a setter's refusal returns the error
// text, and the view snapshot is taken before anything changes.
std::string SetField(const std::string& key, const std::string& value) {
  ConditionEditor& editor = GetConditionEditor();
  const ConditionEditorView view = editor.View();
  int at = -1;
  if (key == "CONDITION_FILE") {
    // ParseCount gets the last file index as its limit before that index is used on view.files.
    if (!ParseCount(value, static_cast<int>(view.files.size()) - 1, at)) return "no such condition file";
    return editor.ChooseFile(view.files[at]) ? "" : "no such condition file";
  }
  // Because of the short-circuit, the editor is not called when the row text fails to parse.
  if (key == "CATEGORIES") return ParseRow(value, at) && editor.ChooseCategory(at) ? "" : "no such category";
  if (key == "CHOICES") return ParseRow(value, at) && editor.ChooseChoice(at) ? "" : "no such choice";
  // Here the grade is only limited to 1000; SetGrade decides whether such a grade exists.
  if (key == "GRADE") return ParseCount(value, 1000, at) && editor.SetGrade(at) ? "" : "no such grade";
  if (key == "CATEGORY_NAME") {
    editor.SetCategoryName(value);
    return {};
  }
  if (key == "CHOICE_TEXT") {
    editor.SetChoiceText(value);
    return {};
  }
  if (key == "MULTISEL") {
    int on = 0;
    // Only what ParseSwitch accepts reaches the editor; anything else returns "0 or 1".
    if (!ParseSwitch(value, on)) return "0 or 1";
    editor.SetMultiple(on != 0);
    return {};
  }
  return "unknown field " + key;
}

// The editor actions return nothing here, so every known button gives "". Only an unknown button
// gives an error.
std::string RunButton(const std::string& button, const std::string& argument) {
  ConditionEditor& editor = GetConditionEditor();
  // A command that did nothing has said why in a box, or had nothing to act on.
  if (button == kConditionCommand) editor.Open();  // the window back to its opening state
  else if (button == "category_add") editor.AddCategory();
  else if (button == "category_update") editor.UpdateCategory();
  else if (button == "category_delete") editor.DeleteCategory();
  else if (button == "choice_add") editor.AddChoice();
  else if (button == "choice_update") editor.UpdateChoice();
  else if (button == "choice_delete") editor.DeleteChoice();
  else if (button == "new_file") editor.NewFile(argument);
  else if (button == "delete_file") editor.DeleteFile();
  else return "unknown button " + button;
  return {};
}

// After a set or a run the panel is marked changed even when an error comes back, so the console
// redraws from the editor's real state. An unknown command returns before any redraw.
std::string ConditionCommand(const std::string& command, const PanelArgs& args) {
  std::string error;
  if (command == "set") error = SetField(PanelArg(args, "key"), PanelArg(args, "value"));
  else if (command == "run") error = RunButton(PanelArg(args, "button"), PanelArg(args, "argument"));
  else return "unknown command " + command;
  GetConsole().PanelChanged(kConditionPanelName);
  return error;
}

}  // namespace

// Registers the field builder and the command handler under the condition panel's name.
void RegisterConditionWindow() { RegisterPanel(kConditionPanelName, {ConditionFields, ConditionCommand}); }
