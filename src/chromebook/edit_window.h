// The Chromebook edit window, free of any toolkit: one slot's record corrected or completed in
// one of three modes (system information, cosmetic grading, user-defined fields), with a field
// list, a value list, a text field, an update and a commit step. At most one is open.
#pragma once

#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chromebook/run_context.h"

enum class EditMode { kSystemInformation, kCosmeticGrading, kUserFields };

struct EditWindowTexts {
  const char* title;
  const char* heading;
  const char* field_caption;
  const char* value_caption;
  std::vector<std::string> lines;
};
const EditWindowTexts& EditTexts(EditMode mode);

constexpr const char* kTypeInManually = "<Type In Manually>";

// What the window shows.
struct EditWindowView {
  EditMode mode = EditMode::kSystemInformation;
  int slot = -1;
  std::vector<std::string> fields;  // left list; "? " marks an unanswered category
  int selected_field = -1;
  std::vector<std::string> values;  // right list: one value per field, or a category's choices
  std::vector<int> selected_values;
  bool multiple = false;            // the value list takes several choices
  std::string text;
  bool text_shown = true;
  bool apply_to_all = false;        // user-field mode's "Apply to ALL Chromebooks"
};

class ChromebookEditWindow {
 public:
  ChromebookEditWindow(EditMode mode, int slot, const ChromebookProfile& profile);

  EditWindowView View() const;
  // Each returns "" or why it was not done.
  std::string SelectField(int field);
  std::string SelectValues(const std::vector<int>& values);
  std::string SetText(const std::string& text);
  void SetApplyToAll(bool on) { apply_to_all_ = on; }
  // The update button; true when the window closes with it (the last category answered).
  bool Update();
  // The commit ("play") button; the window closes afterwards.
  void Commit();
  // True once after an update or commit that completed a finished run's record: its output
  // is to be produced again.
  bool TakeRegeneration() { return std::exchange(regenerate_, false); }

 private:
  void ShowCategory(int category);
  void UpdateSystemInformation();
  bool UpdateCategory();
  void UpdateUserField();
  void CommitSystemInformation();
  void CommitUserFields();

  EditMode mode_;
  int slot_;
  ChromebookProfile profile_;
  std::vector<std::string> fields_;
  std::vector<std::string> values_;
  std::vector<bool> answered_;  // per category
  int selected_field_ = -1;
  std::vector<int> selected_values_;
  std::string text_;
  bool apply_to_all_ = false;
  bool value_changed_ = false;
  bool regenerate_ = false;
};

// Opening for the panel: the refusal text when the profile assigns no template for the mode
// (or no slot is given), else "" with the window open. A window already open stays as it is.
std::string OpenChromebookEditWindow(EditMode mode, int slot);
// Runs `work` on the open window under its lock; false when none is open. `work` returns
// true to close the window.
bool WithChromebookEditWindow(const std::function<bool(ChromebookEditWindow&)>& work);
// The open window's view and texts; false when none is open.
bool ChromebookEditWindowView(EditWindowView& view);
void CloseChromebookEditWindow();
