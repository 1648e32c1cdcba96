/*
 * Backs the PXE configuration's condition-file editor. One process-wide ConditionEditor holds a
 * ConditionEditorView guarded by mutex_, and callers read copies through View. Setters store the
 * operator's selections and trimmed text. Each command checks that text, builds a changed copy of
 * the categories and passes it to SaveLocked, which refuses content that would parse back
 * differently, rewrites the whole file, and only then adopts the copy. Methods ending in Locked
 * expect mutex_ to be held already. DeleteCategory and NewFile release the lock while a question
 * box waits, and file creation or deletion republishes the condition list through the profile
 * hooks.
 */
#include "profiles/condition_editor.h"

#include <cstdio>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/template_paths.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"

namespace {

constexpr const char* kExtension = ".scnd";
constexpr const char* kDuplicate = "Duplicate Entry Exists";
constexpr const char* kInvalid = "Invalid Entry";

std::string WithoutExtension(const std::string& name) {
  // The 5 is the length of ".scnd"; the match ignores case, so "Desk.SCND" becomes "Desk".
  return fs::EndsWithIgnoreCase(name, kExtension) ? name.substr(0, name.size() - 5) : name;
}

std::string FilePath(const std::string& name) { return ConditionEditorFolder() + "\\" + name + kExtension; }

// Case-insensitive and first match wins; -1 means absent, which callers test before indexing.
int PositionOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (fs::EqualsIgnoreCase(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

void Refuse(const std::string& caption, const std::string& text) { GetConsole().Notify(caption, text); }

// Why `text` cannot be a category name or choice text of a condition file ("" when it can).
std::string TextFault(const std::string& text, size_t capacity, const char* what) {
  if (text.empty()) return FormatText("Type the %s first.", what);
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Quotes are refused because the file writes each text inside double quotes; bytes below 0x20
    // and 0x7F cover line breaks, which would split a key's line.
    if (c == '"' || u < 0x20 || u == 0x7F) {
      return FormatText("A %s cannot hold a double quote (\") or a line break.", what);
    }
  }
  // Checked after the character rules, and counted in bytes; the capacities match what
  // ParseSystemConditionFile reads back, so longer text would come back cut.
  if (text.size() > capacity) return FormatText("A %s holds at most %d characters.", what, static_cast<int>(capacity));
  return {};
}

// The dialect finds keys and sections by plain text search, so a text naming one of them
// ("CHOICES", "GRADE1", "[CATAGORY_2]") could be read back as something else.
bool ReadsBack(const std::vector<SystemConditionCategory>& categories) {
  std::string log;
  // A full format-then-parse round trip compared with the struct equality operators; the parser's
  // log is discarded because only the equality matters here.
  return ParseSystemConditionFile(FormatSystemConditionFile(categories), log) == categories;
}

bool CheckText(const std::string& text, size_t capacity, const char* what) {
  const std::string fault = TextFault(text, capacity, what);
  if (fault.empty()) return true;
  Refuse(kInvalid, fault);
  return false;
}

}  // namespace

std::string ConditionEditorFolder() {
  const std::string& override_folder = State().override_folder;
  // The template folder name is appended directly, with no separator inserted between them.
  if (!override_folder.empty()) return override_folder + TemplateFolderName(TemplateKind::kSystemCondition);
  std::string folder;
  FindTemplateFilePath({}, TemplateKind::kSystemCondition, folder);
  return folder;
}

std::vector<std::string> ConditionFileNames() {
  std::vector<std::string> names;
  const std::string folder = ConditionEditorFolder();
  for (const std::string& entry : fs::ListSorted(fs::Resolve(folder))) {
    // The length test rules out an entry that is only ".scnd", and a directory whose name ends in
    // the extension is not listed.
    if (entry.size() > 5 && fs::EndsWithIgnoreCase(entry, kExtension) && !fs::IsDirectory(folder + "\\" + entry)) {
      names.push_back(WithoutExtension(entry));
    }
  }
  return names;
}

ConditionEditor& GetConditionEditor() {
  // Constructed on first call; the language guarantees that this initialization runs once even
  // with concurrent callers.
  static ConditionEditor editor;
  return editor;
}

void ConditionEditor::Open() {
  std::string wanted;
  // Read before taking mutex_; the profile names the file with its extension, which
  // WithoutExtension strips so it can match the list.
  if (std::shared_ptr<const ProductSettings> settings = GetProductSettings()) {
    wanted = WithoutExtension(settings->system_condition_file);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Resetting the whole view drops any selection and typed text left from an earlier session.
  view_ = {};
  view_.files = ConditionFileNames();
  // Grade names are read again at each opening, so edits to SysCndGrades.ini appear the next time
  // the editor opens.
  view_.grades = SysCnd(State().override_folder);
  const int at = PositionOf(view_.files, wanted);
  // Prefers the profile's file, else the first listed; with no files nothing loads and file stays
  // "".
  if (at >= 0) LoadLocked(view_.files[at]);
  else if (!view_.files.empty()) LoadLocked(view_.files.front());
}

ConditionEditorView ConditionEditor::View() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy so the caller can read it without holding the lock while commands change the
  // view.
  return view_;
}

void ConditionEditor::LoadLocked(const std::string& file) {
  view_.file = file;
  view_.categories.clear();
  // Selection is cleared before loading because old indices would not fit the new categories; if
  // the read fails the file name is still kept, so a later save creates it.
  ChooseCategoryLocked(-1);
  if (std::optional<std::string> text = LoadSettingsText(FilePath(file))) {
    std::string log;
    view_.categories = ParseSystemConditionFile(*text, log);
    if (!log.empty()) WriteLog(log, 0);
  }
}

// Callers must pass -1 or a valid index. Choosing a category fills the typed name and multiple
// flag from it, so UpdateCategory starts from the category's current values.
void ConditionEditor::ChooseCategoryLocked(int at) {
  view_.category = at;
  view_.choice = -1;
  view_.choice_text.clear();
  view_.grade = 0;
  if (at < 0) {
    view_.category_name.clear();
    view_.multiple = false;
    return;
  }
  view_.category_name = view_.categories[at].name;
  view_.multiple = view_.categories[at].multiple;
}

bool ConditionEditor::ChooseFile(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int at = PositionOf(view_.files, name);
  if (at < 0) return false;
  LoadLocked(view_.files[at]);
  return true;
}

bool ConditionEditor::ChooseCategory(int at) {
  std::lock_guard<std::mutex> lock(mutex_);
  // -1 is accepted and clears the selection.
  if (at < -1 || at >= static_cast<int>(view_.categories.size())) return false;
  ChooseCategoryLocked(at);
  return true;
}

bool ConditionEditor::ChooseChoice(int at) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Choices index into the chosen category, so none can be picked without one.
  if (view_.category < 0) return false;
  const std::vector<SystemConditionChoice>& choices = view_.categories[view_.category].choices;
  if (at < -1 || at >= static_cast<int>(choices.size())) return false;
  view_.choice = at;
  view_.choice_text = at < 0 ? std::string() : choices[at].text;
  view_.grade = at < 0 ? 0 : choices[at].grade;
  return true;
}

void ConditionEditor::SetCategoryName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Trimmed here, so the checks and duplicate comparisons in the commands see the trimmed text.
  view_.category_name = TrimWhiteSpace(name);
}

void ConditionEditor::SetMultiple(bool multiple) {
  std::lock_guard<std::mutex> lock(mutex_);
  view_.multiple = multiple;
}

void ConditionEditor::SetChoiceText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  view_.choice_text = TrimWhiteSpace(text);
}

bool ConditionEditor::SetGrade(int at) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The grade must index view_.grades, the names read by Open.
  if (at < 0 || at >= static_cast<int>(view_.grades.size())) return false;
  view_.grade = at;
  return true;
}

bool ConditionEditor::SaveLocked(std::vector<SystemConditionCategory> categories) {
  if (!ReadsBack(categories)) {
    Refuse(kInvalid, "This text cannot be stored in a condition file as typed: the file would read it back "
                     "differently (it names one of the file's keys or sections, such as CHOICES or GRADE1).");
    return false;
  }
  // Without a file the categories wait for New File to write them.
  if (!view_.file.empty()) {
    // The folder may not exist yet, for example on the first file written under a fresh override
    // folder.
    fs::CreateDirectories(ConditionEditorFolder());
    if (!SaveSystemConditionFile(FilePath(view_.file), categories)) {
      Refuse("Cannot Save System Condition File", "The file " + FilePath(view_.file) + " could not be written.");
      return false;
    }
  }
  // Adopted only after the write, so a refused or failed save leaves both the file and the view as
  // they were.
  view_.categories = std::move(categories);
  return true;
}

bool ConditionEditor::AddCategory() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Below the parser's limit of 24, so a file the editor grows always reads back whole.
  if (static_cast<int>(view_.categories.size()) >= kConditionEditorCategories) return false;
  if (!CheckText(view_.category_name, kConditionNameCapacity, "category name")) return false;
  for (const SystemConditionCategory& c : view_.categories) {
    // Exact comparison: "Screen" and "screen" are treated as different names.
    if (c.name == view_.category_name) {
      Refuse(kDuplicate, "There is already a category with this name in your list.");
      return false;
    }
  }
  std::vector<SystemConditionCategory> categories = view_.categories;
  categories.push_back({view_.category_name, view_.multiple, {}});
  if (!SaveLocked(std::move(categories))) return false;
  // The new category is last; choosing it keeps the typed fields, because they already hold its
  // values.
  ChooseCategoryLocked(static_cast<int>(view_.categories.size()) - 1);
  return true;
}

bool ConditionEditor::UpdateCategory() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_.category < 0) return false;
  if (!CheckText(view_.category_name, kConditionNameCapacity, "category name")) return false;
  for (size_t i = 0; i < view_.categories.size(); ++i) {
    // The category's own entry is skipped, so saving it under an unchanged name is not a
    // duplicate.
    if (static_cast<int>(i) != view_.category && view_.categories[i].name == view_.category_name) {
      Refuse(kDuplicate, "There is already a category with this name in your list.");
      return false;
    }
  }
  std::vector<SystemConditionCategory> categories = view_.categories;
  categories[view_.category].name = view_.category_name;
  categories[view_.category].multiple = view_.multiple;
  // Only the name and multiple flag change; the category's choices are carried over untouched.
  return SaveLocked(std::move(categories));
}

bool ConditionEditor::DeleteCategory() {
  std::string file;
  SystemConditionCategory chosen;
  int at = -1;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (view_.category < 0) return false;
    file = view_.file;
    at = view_.category;
    // A copy taken under the lock, so the comparison after the question can tell whether anything
    // changed meanwhile.
    chosen = view_.categories[at];
  }
  // The question waits for the operator with the editor free for others.
  if (!chosen.choices.empty() &&
      GetConsole().Ask("Deletion Warning!",
                       "This category has choices already set up.\r\n\r\nAre you sure you want to delete it?",
                       Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Deleted only while it is still the category the operator was asked about.
  if (view_.file != file || view_.category != at || !(view_.categories[at] == chosen)) return false;
  std::vector<SystemConditionCategory> categories = view_.categories;
  categories.erase(categories.begin() + at);
  if (!SaveLocked(std::move(categories))) return false;
  // Indices after the erased category have shifted, so the selection is cleared, not left pointing
  // at a neighbour.
  ChooseCategoryLocked(-1);
  return true;
}

bool ConditionEditor::AddChoice() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_.category < 0) {
    Refuse("No Category Selected", "Choose the category the choice belongs to first.");
    return false;
  }
  const std::vector<SystemConditionChoice>& choices = view_.categories[view_.category].choices;
  // At most 24 choices, below the parser's 25, so every choice the editor stores is read back.
  if (static_cast<int>(choices.size()) >= kConditionEditorChoices) {
    Refuse("Choice Options Exceeded", "You have exceeded the number of choices supported by this option");
    return false;
  }
  if (!CheckText(view_.choice_text, kConditionChoiceCapacity, "choice description")) return false;
  for (const SystemConditionChoice& c : choices) {
    if (c.text == view_.choice_text) {
      Refuse(kDuplicate, "There is already choice with this description in your list.");
      return false;
    }
  }
  std::vector<SystemConditionCategory> categories = view_.categories;
  // A new choice always starts at grade 0, whatever grade is shown; UpdateChoice sets its grade
  // afterwards.
  categories[view_.category].choices.push_back({view_.choice_text, 0});
  if (!SaveLocked(std::move(categories))) return false;
  // Selects the appended choice, the last one, and resets the shown grade to match its stored 0.
  view_.choice = static_cast<int>(view_.categories[view_.category].choices.size()) - 1;
  view_.grade = 0;
  return true;
}

bool ConditionEditor::UpdateChoice() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_.category < 0 || view_.choice < 0) return false;
  if (!CheckText(view_.choice_text, kConditionChoiceCapacity, "choice description")) return false;
  const std::vector<SystemConditionChoice>& choices = view_.categories[view_.category].choices;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (static_cast<int>(i) != view_.choice && choices[i].text == view_.choice_text) {
      Refuse(kDuplicate, "There is already an option with this description in your list.");
      return false;
    }
  }
  std::vector<SystemConditionCategory> categories = view_.categories;
  // Replaces both the text and the grade of the chosen choice with the typed values.
  categories[view_.category].choices[view_.choice] = {view_.choice_text, view_.grade};
  return SaveLocked(std::move(categories));
}

bool ConditionEditor::DeleteChoice() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (view_.category < 0 || view_.choice < 0) return false;
  std::vector<SystemConditionCategory> categories = view_.categories;
  std::vector<SystemConditionChoice>& choices = categories[view_.category].choices;
  // The index is in range because ChooseChoice bounds it and every category change resets it to
  // -1.
  choices.erase(choices.begin() + view_.choice);
  if (!SaveLocked(std::move(categories))) return false;
  view_.choice = -1;
  view_.choice_text.clear();
  view_.grade = 0;
  return true;
}

bool ConditionEditor::NewFile(const std::string& typed) {
  // Trimmed and stripped, so " Desk.scnd " becomes "Desk" before validation.
  const std::string name = WithoutExtension(TrimWhiteSpace(typed));
  // A name that CleanNamePart would alter holds a character no file name may contain.
  if (name.empty() || fs::CleanNamePart(name) != name) {
    Refuse("Invalid File Name",
           "A condition file name cannot be empty or hold \\ / : * ? \" < > | or a control character.");
    return false;
  }
  std::vector<std::string> before;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This snapshot serves both the replace question and the later check of whether the list grew.
    before = view_.files;
  }
  // Matching ignores case, so typing "desk" when "Desk" exists asks before replacing it.
  if (PositionOf(before, name) >= 0 &&
      GetConsole().Ask("Save As", name + kExtension + " already exists.\r\nDo you want to replace it?",
                       Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return false;
  }
  bool grew = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string previous = view_.file;
    // SaveLocked writes to view_.file, so the new name is set first and restored if the save
    // fails.
    view_.file = name;
    if (!SaveLocked(view_.categories)) {
      view_.file = previous;
      return false;
    }
    view_.files = ConditionFileNames();
    const int at = PositionOf(view_.files, name);
    // Adopts the spelling the folder listing shows for the file just written.
    if (at >= 0) view_.file = view_.files[at];
    // Replacing an existing file leaves the count unchanged, so only a truly new file republishes
    // the list.
    grew = view_.files.size() > before.size();
  }
  // Published after mutex_ is released, so the hook runs without the editor locked.
  if (grew) GetProfileHooks().publish_option_list(OptionList::kConditions);
  return true;
}

bool ConditionEditor::DeleteFile() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (view_.file.empty()) return false;
    // std::remove returns nonzero on failure; the view is then left untouched.
    if (std::remove(fs::Resolve(FilePath(view_.file)).c_str()) != 0) {
      Refuse("Cannot Delete System Condition File", "The file " + FilePath(view_.file) + " could not be deleted.");
      return false;
    }
    view_.files = ConditionFileNames();
    view_.categories.clear();
    view_.file.clear();
    ChooseCategoryLocked(-1);
    // Loads the first remaining file, or leaves the editor empty when none remain.
    if (!view_.files.empty()) LoadLocked(view_.files.front());
  }
  GetProfileHooks().publish_option_list(OptionList::kConditions);
  return true;
}
