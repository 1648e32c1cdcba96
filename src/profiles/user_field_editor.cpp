/*
 * Runs one process-wide user-field template editor whose UserFieldEditorView state sits behind one
 * mutex. Each change to the fields builds a new list, and Rewrite writes it to the template file,
 * then reads the file back with LoadUserFields, so both the shown list and the server's current
 * field list come from disk. Names are checked before anything is written, and refusals appear in
 * console boxes through Refuse. The template list is read from the folder on each call instead of
 * being kept. Notifying other panels (TemplatesChanged, AdoptTemplate) and asking before a delete
 * happen after the lock is released.
 */
#include "profiles/user_field_editor.h"

#include <cstdio>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "profiles/product_store.h"
#include "profiles/profile_hooks.h"
#include "profiles/pxe_panel.h"

namespace {

constexpr const char* kNameCaption = "User Field Name";
constexpr const char* kTemplateCaption = "User Field Templates";
// Kind codes 1 to 4 are the prompts; kFileKind (5) is "<FILE>"; codes above it, up to the end of
// UserFieldKinds, are bare tokens.
constexpr int kPromptKinds = 4;
constexpr int kFileKind = 5;

// Built from State().override_folder on every call, so a changed override folder takes effect at
// once.
std::string Folder() { return UserFieldTemplateFolder(State().override_folder); }

// A template name as the list shows it: without ".usr" (any case).
std::string ListName(const std::string& name) {
  // "Gold.USR" gives "Gold". ".usr" alone stays as it is, because the name must be longer than the
  // extension.
  return name.size() > 4 && fs::EndsWithIgnoreCase(name, ".usr") ? name.substr(0, name.size() - 4) : name;
}

// The list entry that `name` names, ignoring case; "" when none does.
std::string Listed(const std::vector<std::string>& names, const std::string& name) {
  // Compares each entry with `name` stripped of its extension, ignoring case. "gold.usr" finds
  // "Gold" and returns the list's spelling.
  for (const std::string& n : names) {
    if (fs::EqualsIgnoreCase(n, ListName(name))) return n;
  }
  return {};
}

// Shows the box and returns false, so checks can end with `return Refuse(...)`.
bool Refuse(const char* caption, const std::string& text) {
  GetConsole().Notify(caption, text);
  return false;
}

bool HasControlOrQuote(const std::string& text) {
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters, DEL and the double quote cannot appear in a quoted settings value.
    if (u < 0x20 || u == 0x7F || c == '"') return true;
  }
  return false;
}

// A new template's name: one file name the settings can quote.
bool CheckTemplateName(const std::string& name) {
  if (name.empty() || ListName(name).empty()) return Refuse(kTemplateCaption, "Give the new template a name.");
  // Rejects path separators, the drive colon and wildcard characters, and also "." and "..", so
  // the name stays one file in the template folder.
  if (HasControlOrQuote(name) || name.find_first_of("\\/:*?<>|") != std::string::npos || name == "." ||
      name == "..") {
    return Refuse(kTemplateCaption,
                  "A template name is a plain file name: no folder, no double quote (\"), no line break and none "
                  "of \\ / : * ? < > |.");
  }
  return true;
}

// The profile names no template yet: this one becomes its template, saved at once.
void AdoptTemplate(const std::string& name) {
  const std::string current = GetProductSettings()->user_fields_template;
  // An empty setting or a bare ".usr" counts as naming no template. Any other value is left as it
  // is.
  if (!current.empty() && current != ".usr") return;
  UpdateProductSettings([&](ProductSettings& s) { s.user_fields_template = name; });
  SaveProductINI();
  GetConsole().PanelChanged(kPxePanelName);
}

// The template list changed: the ERP's option list, and the names the PXE panel offers.
void TemplatesChanged() {
  // The user-fields option list is published again, and the PXE panel is redrawn so it offers the
  // new names.
  GetProfileHooks().publish_option_list(OptionList::kUserFields);
  GetConsole().PanelChanged(kPxePanelName);
}

}  // namespace

std::vector<std::string> UserFieldTemplateNames() {
  std::vector<std::string> names;
  for (const std::string& file : fs::ListSorted(fs::Resolve(Folder()))) {
    // Files named only ".usr" are skipped because the name must be longer than four characters.
    // The extension is removed whatever its case.
    if (file.size() > 4 && fs::EndsWithIgnoreCase(file, ".usr")) names.push_back(file.substr(0, file.size() - 4));
  }
  return names;
}

const std::vector<std::string>& UserFieldKinds() {
  static const std::vector<std::string> kinds = {"Normal",   "<PROMPT1>", "<PROMPT2>", "<PROMPT3>",
                                                 "<PROMPT4>", "<FILE>",    "<ZPX_ENV>", "<SYSID>",
                                                 "<SYSSN>",  "<OPERATOR>", "<SLOT_LOCATION>"};
  return kinds;
}

const std::vector<std::string>& UserFieldScopes() {
  static const std::vector<std::string> scopes = {"Device", "System"};
  return scopes;
}

std::string BuildUserFieldName(int kind, const std::string& caption) {
  // Kind 2 with "Asset" gives "<PROMPT2:Asset>", and kind 5 gives "<FILE:Asset>". Kind 7 gives
  // "<SYSID>" and ignores the caption. Kind 0 or any code out of range gives the caption itself.
  if (kind >= 1 && kind <= kPromptKinds) return FormatText("<PROMPT%d:%s>", kind, caption.c_str());
  if (kind == kFileKind) return "<FILE:" + caption + ">";
  if (kind > kFileKind && kind < static_cast<int>(UserFieldKinds().size())) return UserFieldKinds()[kind];
  return caption;
}

std::string UserFieldRow(const UserFieldRecord& field) {
  // A required system field gives "RSys". A device field that is not required gives " Dev",
  // because the flag is right-aligned in four columns.
  std::string flag = (field.value_type & kUserFieldRequired) ? "R" : "";
  flag += (field.value_type & kUserFieldSystem) ? "Sys" : "Dev";
  return FormatText("%4s %s", flag.c_str(), field.name.c_str());
}

UserFieldEditor& GetUserFieldEditor() {
  static UserFieldEditor editor;
  return editor;
}

void UserFieldEditor::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = {};
  const std::vector<std::string> names = UserFieldTemplateNames();
  // The profile's template is matched ignoring case and ".usr". When it is not listed, the first
  // listed template is chosen; with an empty folder nothing is chosen.
  std::string chosen = Listed(names, GetProductSettings()->user_fields_template);
  if (chosen.empty() && !names.empty()) chosen = names.front();
  if (!chosen.empty()) ChooseLocked(chosen);
}

UserFieldEditorView UserFieldEditor::View() const {
  // The folder is listed before the lock is taken, so the disk read never holds up other calls.
  std::vector<std::string> names = UserFieldTemplateNames();
  std::lock_guard<std::mutex> lock(mutex_);
  // The folder is on the clients' share: the list shows what is there now.
  UserFieldEditorView view = state_;
  view.templates = std::move(names);
  return view;
}

bool UserFieldEditor::ChooseTemplate(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only a name matching a listed template is chosen; an unknown name returns false and leaves the
  // state as it was.
  const std::string listed = Listed(UserFieldTemplateNames(), name);
  return !listed.empty() && ChooseLocked(listed);
}

// The caller holds mutex_. It always returns true, even when the template cannot be read, and it
// clears the selection.
bool UserFieldEditor::ChooseLocked(const std::string& name) {
  state_.chosen_template = name;
  state_.selected = -1;
  // A template that does not read shows no fields; the current list keeps the last one read.
  state_.fields = LoadUserFields(name) ? *CurrentUserFields() : std::vector<UserFieldRecord>();
  return true;
}

bool UserFieldEditor::SelectField(int index) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index < 0 || index >= static_cast<int>(state_.fields.size())) return false;
  const UserFieldRecord& f = state_.fields[index];
  state_.selected = index;
  // "<PROMPT3:Serial>" gives kind 3 and the name "Serial". "<FILE:x>", a prompt number outside 1
  // to 4, or a prompt without ":" falls to kind 0 and shows the whole stored name.
  const int prompt = f.name.rfind("<PROMPT", 0) == 0 ? UserFieldPromptNumber(f.name) : 0;
  const size_t colon = f.name.find(':');
  const size_t close = f.name.rfind('>');
  if (prompt >= 1 && prompt <= kPromptKinds && colon != std::string::npos && close != std::string::npos &&
      close > colon) {
    state_.kind = prompt;
    state_.field_name = f.name.substr(colon + 1, close - colon - 1);
  } else {
    state_.kind = 0;
    state_.field_name = f.name;
  }
  state_.required = (f.value_type & kUserFieldRequired) != 0;
  state_.scope = (f.value_type & kUserFieldSystem) ? 1 : 0;
  return true;
}

bool UserFieldEditor::SetKind(int kind) {
  // The kind is checked before locking because UserFieldKinds is a constant list.
  if (kind < 0 || kind >= static_cast<int>(UserFieldKinds().size())) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  state_.kind = kind;
  return true;
}

bool UserFieldEditor::SetScope(int scope) {
  if (scope < 0 || scope > 1) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  state_.scope = scope;
  return true;
}

bool UserFieldEditor::SetRequired(bool required) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.required = required;
  return true;
}

void UserFieldEditor::SetFieldName(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_.field_name = name;
}

// The stored name of the typed field, or false after a box saying why the template cannot
// hold it (the settings dialect has no quoting, and looks keys up as plain text).
bool UserFieldEditor::CheckedName(int kind, std::string& name) const {
  std::string caption = state_.field_name;
  // The trimmed caption is checked and stored; state_.field_name itself keeps its spaces.
  TrimText(caption);
  if (kind < 0 || kind >= static_cast<int>(UserFieldKinds().size())) {
    return Refuse(kNameCaption, "Choose the field's type from the list.");
  }
  // Token kinds (above 5) may have an empty caption, because their stored name is the token alone.
  if (caption.empty() && kind <= kFileKind) return Refuse(kNameCaption, "Type the field's name first.");
  if (HasControlOrQuote(caption)) {
    return Refuse(kNameCaption, "A field name cannot hold a double quote (\") or a line break.");
  }
  if (caption.find("USER_FIELD") != std::string::npos) {
    return Refuse(kNameCaption, "A field name cannot hold the text USER_FIELD: the template's own keys are "
                                "spelled that way.");
  }
  // Prompt and file names are wrapped in "<...>", and SelectField reads the caption up to the last
  // ">".
  if (kind >= 1 && kind <= kFileKind && caption.find('>') != std::string::npos) {
    return Refuse(kNameCaption, "The name of a prompt or file field cannot hold \">\".");
  }
  name = BuildUserFieldName(kind, caption);
  // The limit counts the whole stored name. "<PROMPT1:" and ">" add 10 characters to the caption.
  if (name.size() > kUserFieldNameCapacity) {
    return Refuse(kNameCaption, FormatText("A field name can be at most %zu characters long, its type's marks "
                                           "included.", kUserFieldNameCapacity));
  }
  return true;
}

bool UserFieldEditor::CreateTemplateLocked(const std::string& name, std::string& chosen) {
  if (!CheckTemplateName(name)) return false;
  // "Audit" becomes "Audit.usr". The duplicate test then ignores case and extension, and `chosen`
  // gets back the list form "Audit".
  const std::string file = UserFieldTemplateFileName(name);
  if (!Listed(UserFieldTemplateNames(), file).empty()) {
    return Refuse(kTemplateCaption, "A template named " + ListName(file) + " already exists: choose it from the list.");
  }
  chosen = ListName(file);
  return true;
}

// Writes `fields` to the chosen template and reads it back as the list shown and the current
// field list; when the write fails nothing changes.
bool UserFieldEditor::Rewrite(std::vector<UserFieldRecord> fields, int selected) {
  // The caller holds mutex_. SaveUserFieldTemplate refuses names that are not a plain file name
  // before writing anything.
  if (!SaveUserFieldTemplate(State().override_folder, state_.chosen_template, fields)) {
    WriteLogF(0, "User field template %s could not be written.\n", state_.chosen_template.c_str());
    return false;
  }
  // Reading the file back also replaces the server's current field list, so the running server
  // uses what was just written.
  if (!LoadUserFields(state_.chosen_template)) return false;
  state_.fields = *CurrentUserFields();
  // The selection is kept only if the reloaded list still reaches it. Parsing caps the count at
  // kMaxUserFields, so an index past the cap becomes -1.
  state_.selected = selected < static_cast<int>(state_.fields.size()) ? selected : -1;
  return true;
}

bool UserFieldEditor::Add(const std::string& new_template) {
  std::string adopted;
  bool grew = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This tests the untyped name; CheckedName then refuses a name that is only spaces.
    if (state_.field_name.empty()) return Refuse(kNameCaption, "Type the field's name first.");
    if (static_cast<int>(state_.fields.size()) >= kMaxUserFields) {
      return Refuse(kTemplateCaption, FormatText("A template holds at most %d fields.", kMaxUserFields));
    }
    UserFieldRecord field;
    if (!CheckedName(state_.kind, field.name)) return false;
    // Each written field carries either the system or the device bit, with the required bit added
    // when it is set.
    field.value_type = (state_.required ? kUserFieldRequired : 0) | (state_.scope ? kUserFieldSystem : kUserFieldDevice);
    std::vector<UserFieldRecord> fields = state_.fields;
    fields.push_back(field);
    // Without a chosen template, the new one is created from `new_template`. The list size is
    // taken first so the code can tell whether a file was added.
    if (state_.chosen_template.empty()) {
      std::string chosen;
      if (!CreateTemplateLocked(new_template, chosen)) return false;
      const size_t before = UserFieldTemplateNames().size();
      state_.chosen_template = chosen;
      if (!Rewrite(fields, static_cast<int>(fields.size()) - 1)) {
        // The chosen name is dropped again, so a failed write does not leave the editor pointing
        // at a template that may not exist.
        state_.chosen_template.clear();
        return false;
      }
      grew = UserFieldTemplateNames().size() > before;
    } else if (!Rewrite(fields, static_cast<int>(fields.size()) - 1)) {
      return false;
    }
    adopted = state_.chosen_template;
  }
  // Runs after the lock is released because both calls reach other panels and the profile.
  if (grew) TemplatesChanged();
  AdoptTemplate(adopted);
  return true;
}

bool UserFieldEditor::Update() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_.selected < 0 || state_.selected >= static_cast<int>(state_.fields.size())) {
    return Refuse(kTemplateCaption, "Choose the field to update from the list first.");
  }
  std::vector<UserFieldRecord> fields = state_.fields;
  UserFieldRecord& field = fields[state_.selected];
  if (!CheckedName(state_.kind, field.name)) return false;
  field.value_type = (state_.required ? kUserFieldRequired : 0) | (state_.scope ? kUserFieldSystem : kUserFieldDevice);
  // The edit is made on a copy, so a refused or failed write leaves state_.fields as it was; the
  // selection stays on the edited field.
  return Rewrite(fields, state_.selected);
}

bool UserFieldEditor::Delete() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_.selected < 0 || state_.selected >= static_cast<int>(state_.fields.size())) return false;
  std::vector<UserFieldRecord> fields = state_.fields;
  fields.erase(fields.begin() + state_.selected);
  // After a delete no field is selected.
  return Rewrite(fields, -1);
}

bool UserFieldEditor::MoveUp() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int at = state_.selected;
  // Position 0 has nothing above it; `at` must be at least 1.
  if (at < 1 || at >= static_cast<int>(state_.fields.size())) return false;
  std::vector<UserFieldRecord> fields = state_.fields;
  std::swap(fields[at], fields[at - 1]);
  return Rewrite(fields, at - 1);
}

bool UserFieldEditor::MoveDown() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int at = state_.selected;
  // The lower neighbour must exist and stay below kMaxUserFields, so the move never pushes a field
  // past what the file keeps.
  if (at < 0 || at + 1 >= static_cast<int>(state_.fields.size()) || at + 1 >= kMaxUserFields) return false;
  std::vector<UserFieldRecord> fields = state_.fields;
  std::swap(fields[at], fields[at + 1]);
  return Rewrite(fields, at + 1);
}

bool UserFieldEditor::NewTemplate(const std::string& name) {
  bool grew = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string chosen;
    if (!CreateTemplateLocked(name, chosen)) return false;
    const size_t before = UserFieldTemplateNames().size();
    const std::string previous = state_.chosen_template;
    state_.chosen_template = chosen;
    // The current fields are written under the new name. On failure the previous choice is
    // restored, and the old template file is never touched.
    if (!Rewrite(state_.fields, -1)) {
      state_.chosen_template = previous;
      return false;
    }
    grew = UserFieldTemplateNames().size() > before;
  }
  if (grew) TemplatesChanged();
  return true;
}

bool UserFieldEditor::DeleteTemplate() {
  std::string chosen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the name is taken under the lock. The question below waits for the operator, and the
    // lock must not be held during that wait.
    chosen = state_.chosen_template;
  }
  if (chosen.empty()) return false;
  // The path is shown to the operator and then resolved for the removal.
  const std::string path = Folder() + "\\" + UserFieldTemplateFileName(chosen);
  if (GetConsole().Ask("File Deletion Warning", FormatText("Are you sure you wish to delete this template?\r\n\r\n%s",
                                                           path.c_str()),
                       Buttons::kYesNo, Answer::kNo) != Answer::kYes) {
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The operator may have chosen another template while the question was open.
    if (state_.chosen_template != chosen) return false;
    // When the removal fails, false is returned and the editor state is left alone.
    if (std::remove(fs::Resolve(path).c_str()) != 0) return false;
    const std::vector<std::string> names = UserFieldTemplateNames();
    state_.chosen_template.clear();
    state_.fields.clear();
    state_.selected = -1;
    // The first remaining template becomes the chosen one; an empty folder leaves nothing chosen.
    if (!names.empty()) ChooseLocked(names.front());
  }
  TemplatesChanged();
  return true;
}
