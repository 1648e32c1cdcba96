/*
 * Lets the operator edit one slot's device record in one of three modes: system fields, cosmetic
 * grading or user fields. At most one window exists, held in g_window under g_window_mutex;
 * callers open it with OpenChromebookEditWindow, act on it through WithChromebookEditWindow (whose
 * callback returns whether to close) and read it with ChromebookEditWindowView. The window keeps
 * its own field and value lists: system-field edits reach the slot only at Commit, while user
 * fields and cosmetic answers are written to the slot at each Update. When an edit touches a run
 * that already finished, the window asks for the device output to be regenerated, which happens
 * after the window lock is released.
 */
#include "chromebook/edit_window.h"

#include <algorithm>
#include <optional>

#include "chromebook/device_actions.h"
#include "chromebook/endpoint.h"
#include "chromebook/regenerate.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "foundation/text_helpers.h"
#include "profiles/chromebook_grades.h"
#include "profiles/user_field_template.h"

namespace {

using SystemField = std::string DeviceRecord::*;

// Row order is the field index: fields_, values_, SelectField and CommitSystemInformation all use
// the same position into this table.
const struct {
  const char* name;
  SystemField field;
} kSystemFields[] = {
    {"Manufacturer", &DeviceRecord::manufacturer}, {"Model", &DeviceRecord::model},
    {"Serial Number", &DeviceRecord::serial_number}, {"HWID", &DeviceRecord::hardware_id},
    {"Asset Identifier", &DeviceRecord::asset_id},  {"Chassis Type", &DeviceRecord::chassis_type},
};

// Typed system and user-field values keep 47 characters; a typed condition answer keeps 255, the
// capacity of ConditionAnswer text.
constexpr size_t kEnteredCapacity = 47;
constexpr size_t kTypedConditionCapacity = 255;

// The index is not checked here; it is the slot the window was opened for, checked by
// NoDeviceSelected at open.
template <typename Fn>
void WithSlot(int index, Fn fn) {
  ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { fn(slots[static_cast<size_t>(index)]); });
}

const ConditionAnswer* FindAnswer(const DeviceRecord& record, const std::string& name) {
  for (const ConditionAnswer& a : record.condition_answers) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

// An exact comparison, so a status with anything appended to "Passed!" or "Failed!" does not count
// as finished.
bool Finished(const Slot& slot) { return slot.status == "Passed!" || slot.status == "Failed!"; }

// Grows the stored values to `count`, then marks "Need" when any of the first `count` values is
// empty, else "Done"; a count of 0 gives "Done".
void RecountUserFieldState(Slot& slot, size_t count) {
  auto& values = slot.record.user_field_values;
  if (values.size() < count) values.resize(count);
  bool any_empty = std::any_of(values.begin(), values.begin() + static_cast<long>(count),
                               [](const std::string& v) { return v.empty(); });
  slot.user_fields_state = any_empty ? "Need" : "Done";
}

std::mutex g_window_mutex;
std::optional<ChromebookEditWindow> g_window;

}  // namespace

// Any mode other than cosmetic grading or user fields gets the system-information texts.
const EditWindowTexts& EditTexts(EditMode mode) {
  static const EditWindowTexts system{
      "Chromebook System Information Management", "System Information", "System Fields", "Field Values",
      {"This window is provided to allow the user to correct certain system information such as Vendor and Model "
       "that may not be reported correctly.",
       "It also allows you to add in fields such as Asset Identifiers and SKU that may not be reported at all.  "
       "Simply select the field, edit the value and hit",
       "the update button to modify the value.  Once all desired values have been modified, hit the play button to "
       "commit your changes and exit."}};
  static const EditWindowTexts cosmetic{
      "Chromebook Cosmetic Grading", "Cosmetic Grading Information", "Condition Category", "Condition Value(s)",
      {"This window is provided to allow the user to answer cosmetic grading questions required for resale of "
       "Chrome devices.  The information collected is ",
       "used to determine the grade of the asset for the purpose of resale value.  Please be as accurate as "
       "possible as this grading information will affect",
       "the value of this asset. Hit the update button to modify the values and the play button to commit your "
       "changes and exit."}};
  static const EditWindowTexts user{
      "Chromebook User-Defined Fields Entry", "User Field Information", "User-Defined Field", "Value",
      {"This window is provided to allow the user to insert any required custom fields such as JobID, Customer, PO "
       "Number etc.  These fields are completely",
       "custom but if this feature is enabled they are important to the data collection portion of the erasure of "
       "these Chrome devices.  Please take the",
       "time to accurately fill out his information.  Hit the update button to modify the values and the play "
       "button to commit your changes and exit."}};
  switch (mode) {
    case EditMode::kCosmeticGrading: return cosmetic;
    case EditMode::kUserFields: return user;
    case EditMode::kSystemInformation: break;
  }
  return system;
}

// System mode copies the six record values in table order. Cosmetic mode only notes which
// categories already hold a non-empty answer; its names come from the profile in View. User mode
// first grows the slot's stored values to the template size, so the slot itself is changed at
// open.
ChromebookEditWindow::ChromebookEditWindow(EditMode mode, int slot, const ChromebookProfile& profile)
    : mode_(mode), slot_(slot), profile_(profile) {
  WithSlot(slot_, [&](Slot& s) {
    if (mode_ == EditMode::kSystemInformation) {
      for (const auto& f : kSystemFields) {
        fields_.push_back(f.name);
        values_.push_back(s.record.*f.field);
      }
    } else if (mode_ == EditMode::kCosmeticGrading) {
      for (const ConditionCategory& c : profile_.condition_categories) {
        const ConditionAnswer* a = FindAnswer(s.record, c.name);
        answered_.push_back(a != nullptr && !a->text.empty());
      }
    } else {
      auto& stored = s.record.user_field_values;
      if (stored.size() < profile_.user_fields.size()) stored.resize(profile_.user_fields.size());
      for (size_t i = 0; i < profile_.user_fields.size(); ++i) {
        fields_.push_back(profile_.user_fields[i].display_name);
        values_.push_back(stored[i]);
      }
    }
  });
  apply_to_all_ = GetServerSettings().chromebook.auto_apply_user_fields != 0;
  // The first category is shown at once, so a cosmetic window always starts with a category
  // selected when the profile has any.
  if (mode_ == EditMode::kCosmeticGrading && !profile_.condition_categories.empty()) ShowCategory(0);
}

EditWindowView ChromebookEditWindow::View() const {
  EditWindowView view;
  view.mode = mode_;
  view.slot = slot_;
  if (mode_ == EditMode::kCosmeticGrading) {
    for (size_t i = 0; i < profile_.condition_categories.size(); ++i) {
      // Unanswered categories are shown with a "? " prefix.
      view.fields.push_back((answered_[i] ? "" : "? ") + profile_.condition_categories[i].name);
    }
  } else {
    view.fields = fields_;
  }
  view.selected_field = selected_field_;
  view.values = values_;
  view.selected_values = selected_values_;
  view.multiple = mode_ == EditMode::kCosmeticGrading && selected_field_ >= 0 &&
                  profile_.condition_categories[static_cast<size_t>(selected_field_)].multiple;
  view.text = text_;
  view.text_shown = true;
  if (mode_ == EditMode::kCosmeticGrading) {
    // In cosmetic mode the text box is shown only for a single-choice category whose one selected
    // value is the type-in entry; other modes always show it.
    view.text_shown = !view.multiple && selected_values_.size() == 1 &&
                      values_[static_cast<size_t>(selected_values_[0])] == kTypeInManually;
  }
  view.apply_to_all = apply_to_all_;
  return view;
}

// Loads a category's choices as values_, with kTypeInManually appended for single-choice
// categories, so the type-in entry's index equals the number of choices. Any unsaved selection of
// the previous category is discarded.
void ChromebookEditWindow::ShowCategory(int category) {
  const ConditionCategory& c = profile_.condition_categories[static_cast<size_t>(category)];
  selected_field_ = category;
  values_.clear();
  for (const ConditionChoice& choice : c.choices) values_.push_back(choice.text);
  if (!c.multiple) values_.push_back(kTypeInManually);
  std::string stored;
  WithSlot(slot_, [&](Slot& s) {
    if (const ConditionAnswer* a = FindAnswer(s.record, c.name)) stored = a->text;
  });
  selected_values_.clear();
  text_.clear();
  auto first_beginning_with = [&](const std::string& part) {
    for (size_t i = 0; i < c.choices.size(); ++i) {
      // A stored answer is matched to the first choice that begins with it, not only to an equal
      // one.
      if (c.choices[i].text.compare(0, part.size(), part) == 0) return static_cast<int>(i);
    }
    return -1;
  };
  if (stored.empty()) {
    if (!values_.empty()) selected_values_.push_back(0);
  } else if (c.multiple) {
    // A multiple answer is split on "|" and each trimmed part is matched once: "Scratched |
    // Dented" selects the choices beginning with "Scratched" and "Dented", and empty, unmatched or
    // repeated parts are skipped.
    size_t from = 0;
    while (from <= stored.size()) {
      size_t bar = stored.find('|', from);
      std::string part = TrimmedText(stored.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      int at = part.empty() ? -1 : first_beginning_with(part);
      if (at >= 0 && std::find(selected_values_.begin(), selected_values_.end(), at) == selected_values_.end()) {
        selected_values_.push_back(at);
      }
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
  } else {
    int at = first_beginning_with(stored);
    if (at >= 0) {
      selected_values_.push_back(at);
    } else {
      // A single answer that matches no choice was typed, so the type-in entry is selected and the
      // stored text is shown for editing.
      selected_values_.push_back(static_cast<int>(values_.size()) - 1);
      text_ = stored;
    }
  }
}

std::string ChromebookEditWindow::SelectField(int field) {
  const int count = mode_ == EditMode::kCosmeticGrading ? static_cast<int>(profile_.condition_categories.size())
                                                        : static_cast<int>(fields_.size());
  // In cosmetic mode fields are categories, otherwise the rows of fields_.
  if (field < 0 || field >= count) return "no such field";
  if (mode_ == EditMode::kCosmeticGrading) {
    ShowCategory(field);
    return {};
  }
  selected_field_ = field;
  WithSlot(slot_, [&](Slot& s) {
    if (mode_ == EditMode::kSystemInformation) {
      // The text comes from the slot's record, which for system fields still holds the value from
      // before Commit, not the pending one in values_.
      text_ = s.record.*kSystemFields[field].field;
    } else {
      const auto& stored = s.record.user_field_values;
      text_ = static_cast<size_t>(field) < stored.size() ? stored[static_cast<size_t>(field)] : std::string();
    }
  });
  return {};
}

// Replaces the whole selection; only a single-choice category can reach the type-in index, since
// only it has that entry.
std::string ChromebookEditWindow::SelectValues(const std::vector<int>& values) {
  if (mode_ != EditMode::kCosmeticGrading || selected_field_ < 0) return "choose a category first";
  const bool multiple = profile_.condition_categories[static_cast<size_t>(selected_field_)].multiple;
  if (!multiple && values.size() > 1) return "this category takes one value";
  for (int v : values) {
    if (v < 0 || v >= static_cast<int>(values_.size())) return "no such value";
  }
  selected_values_ = values;
  return {};
}

std::string ChromebookEditWindow::SetText(const std::string& text) {
  const size_t capacity = mode_ == EditMode::kCosmeticGrading ? kTypedConditionCapacity : kEnteredCapacity;
  text_ = text.substr(0, capacity);
  return {};
}

// True only when a cosmetic update leaves every category answered; without a selected field
// nothing happens.
bool ChromebookEditWindow::Update() {
  if (selected_field_ < 0) return false;
  switch (mode_) {
    case EditMode::kSystemInformation: UpdateSystemInformation(); return false;
    case EditMode::kCosmeticGrading: return UpdateCategory();
    case EditMode::kUserFields: UpdateUserField(); return false;
  }
  return false;
}

void ChromebookEditWindow::UpdateSystemInformation() {
  values_[static_cast<size_t>(selected_field_)] = text_.substr(0, kEnteredCapacity);
}

bool ChromebookEditWindow::UpdateCategory() {
  const size_t index = static_cast<size_t>(selected_field_);
  const ConditionCategory& c = profile_.condition_categories[index];
  std::string value;
  int grade = 0;
  if (c.multiple) {
    std::vector<int> chosen = selected_values_;
    // The choices are sorted, so the value lists them in choice order, and the grade is the
    // highest chosen: grades 1 and 3 give 3.
    std::sort(chosen.begin(), chosen.end());
    for (int v : chosen) {
      const ConditionChoice& choice = c.choices[static_cast<size_t>(v)];
      value += (value.empty() ? "" : " | ") + choice.text;
      grade = std::max(grade, choice.grade);
    }
  } else if (selected_values_.size() == 1) {
    const size_t v = static_cast<size_t>(selected_values_[0]);
    if (v < c.choices.size()) {
      value = c.choices[v].text;
      grade = c.choices[v].grade;
    } else {
      // A typed answer has no grade of its own in the file: it adds nothing to the grade.
      value = text_.substr(0, kTypedConditionCapacity);
    }
  }
  // Nothing chosen, or an empty typed text, stores nothing and leaves the category unanswered.
  if (value.empty()) return false;

  bool finished_run = false;
  std::string grade_name;
  answered_[index] = true;
  // The current category is marked before the check, so answering the last open one completes the
  // set.
  const bool all_answered = std::all_of(answered_.begin(), answered_.end(), [](bool a) { return a; });
  WithSlot(slot_, [&](Slot& s) {
    auto& answers = s.record.condition_answers;
    auto it = std::find_if(answers.begin(), answers.end(), [&](const ConditionAnswer& a) { return a.name == c.name; });
    // A category answered for the first time is appended to the record's answers.
    if (it == answers.end()) it = answers.insert(answers.end(), ConditionAnswer{c.name, 0, ""});
    it->text = value;
    it->number = grade;
    // One entry per profile category, empty for unanswered ones, goes to ConditionGrade. The
    // slot's shown grade follows every answer, while the record's cosmetic grade is set only once
    // all categories are answered.
    std::vector<std::optional<int>> numbers;
    for (size_t i = 0; i < profile_.condition_categories.size(); ++i) {
      const ConditionAnswer* a = answered_[i] ? FindAnswer(s.record, profile_.condition_categories[i].name) : nullptr;
      numbers.push_back(a != nullptr ? std::optional<int>(a->number) : std::nullopt);
    }
    grade_name = ConditionGrade(numbers, profile_.condition_grade_names);
    s.condition_grade = grade_name;
    if (!all_answered) return;
    s.record.cosmetic_grade = grade_name;
    finished_run = Finished(s);
  });
  // The next category is shown even after the set is complete; the last category stays selected.
  if (index + 1 < profile_.condition_categories.size()) ShowCategory(static_cast<int>(index) + 1);
  if (!all_answered) return false;
  WriteLogF(0, "Chromebook slot %d cosmetic grade %s\n", slot_, grade_name.c_str());
  // Regeneration is asked only when the run had already finished.
  regenerate_ = finished_run;
  return true;
}

// The value goes into the window list and the slot at once, and the slot's user-field state is
// recounted; value_changed_ lets Commit ask for regeneration.
void ChromebookEditWindow::UpdateUserField() {
  const size_t index = static_cast<size_t>(selected_field_);
  const std::string value = text_.substr(0, kEnteredCapacity);
  values_[index] = value;
  WithSlot(slot_, [&](Slot& s) {
    auto& stored = s.record.user_field_values;
    if (stored.size() <= index) stored.resize(index + 1);
    stored[index] = value;
    RecountUserFieldState(s, profile_.user_fields.size());
  });
  value_changed_ = true;
}

// Cosmetic mode has nothing to commit, since each Update already stored its answer.
void ChromebookEditWindow::Commit() {
  if (mode_ == EditMode::kSystemInformation) CommitSystemInformation();
  if (mode_ == EditMode::kUserFields) CommitUserFields();
}

void ChromebookEditWindow::CommitSystemInformation() {
  WithSlot(slot_, [&](Slot& s) {
    for (size_t i = 0; i < values_.size(); ++i) {
      // Empty values do not overwrite, so clearing a field in the window leaves the slot's value
      // as it was.
      if (!values_[i].empty()) s.record.*kSystemFields[i].field = values_[i];
    }
  });
}

void ChromebookEditWindow::CommitUserFields() {
  const int switch_now = apply_to_all_ ? 1 : 0;
  bool switch_changed = false;
  bool applied = false;
  std::vector<std::string> values;
  bool finished_run = false;
  WithSlot(slot_, [&](Slot& s) {
    values = s.record.user_field_values;
    finished_run = Finished(s);
  });
  values.resize(profile_.user_fields.size());
  // The apply-to-all switch is always stored; the values and prompts only when it is on.
  UpdateServerSettings([&](ServerSettings& st) {
    switch_changed = st.chromebook.auto_apply_user_fields != switch_now;
    st.chromebook.auto_apply_user_fields = switch_now;
    if (!apply_to_all_) return;
    st.chromebook.user_field_values = values;
    for (size_t i = 0; i < profile_.user_fields.size(); ++i) {
      const std::string& name = profile_.user_fields[i].name;
      // Only user fields whose names hold "<PROMPT" with prompt number 1 to 4 are kept; number 2
      // fills prompts[1].
      if (name.find("<PROMPT") == std::string::npos) continue;
      const int number = UserFieldPromptNumber(name);
      if (number >= 1 && number <= 4) {
        st.prompts[number - 1] = values[i];
      } else {
        WriteLogF(0, "User field %s names no server prompt (1 to 4); its value is not kept as a prompt\n",
                  name.c_str());
      }
    }
    applied = true;
  });
  if (applied) {
    // Every other slot gets the values, but only slots in use have their user-field state
    // recounted.
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      for (size_t n = 0; n < slots.size(); ++n) {
        if (static_cast<int>(n) == slot_) continue;
        auto& stored = slots[n].record.user_field_values;
        if (stored.size() < values.size()) stored.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) stored[i] = values[i];
        if (slots[n].in_use != 0) RecountUserFieldState(slots[n], values.size());
      }
    });
  }
  // The settings file is saved only when something in it changed.
  if (switch_changed || applied) SaveHBServerINI();
  // Regeneration needs both a changed value and a finished run.
  regenerate_ = value_changed_ && finished_run;
}

std::string OpenChromebookEditWindow(EditMode mode, int slot) {
  std::string refusal = NoDeviceSelected(slot);
  if (!refusal.empty()) return refusal;
  // The profile is copied, so the window keeps the profile in force when it opened.
  const ChromebookProfile profile = CurrentRunContext().profile;
  if (mode == EditMode::kCosmeticGrading && profile.system_condition_file.empty()) {
    return "No Cosmetic Grading Template is assigned to your selected PXE Profile.\r\n\r\nIn the PXE Profile you "
           "have assigned for your Chromebook processing make sure you have the desired System Condition input file "
           "selected under Startup/System Testing.  This file will determine all System Fields and Field Values "
           "available for the user to enter as well as the grading scheme, for example, R2v3.";
  }
  if (mode == EditMode::kUserFields && profile.user_fields_template.empty()) {
    return "No user-field template is assigned to your selected PXE Profile.\r\n\r\nChoose one in that profile "
           "under \"Program Settings -> User-Defined Fields\".";
  }
  std::lock_guard<std::mutex> lock(g_window_mutex);
  // While a window is open a second open does nothing and still answers "".
  if (!g_window) g_window.emplace(mode, slot, profile);
  return {};
}

bool WithChromebookEditWindow(const std::function<bool(ChromebookEditWindow&)>& work) {
  int regenerate = -1;
  {
    std::lock_guard<std::mutex> lock(g_window_mutex);
    if (!g_window) return false;
    const bool close = work(*g_window);
    // The regeneration request and the close are taken under the window lock;
    // RegenerateDeviceOutput then runs without it.
    if (g_window->TakeRegeneration()) regenerate = g_window->View().slot;
    if (close) g_window.reset();
  }
  if (regenerate >= 0) RegenerateDeviceOutput(regenerate);
  return true;
}

bool ChromebookEditWindowView(EditWindowView& view) {
  std::lock_guard<std::mutex> lock(g_window_mutex);
  if (!g_window) return false;
  view = g_window->View();
  return true;
}

// Discards the window without Commit, so pending system-field edits are lost.
void CloseChromebookEditWindow() {
  std::lock_guard<std::mutex> lock(g_window_mutex);
  g_window.reset();
}
