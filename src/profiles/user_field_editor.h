// The user-field template editor ("User Field Templates" window) free of any toolkit: the
// templates of the override folder's "UserFieldTemplates", the fields of the chosen one, and
// the field being typed (kind, name, scope, required). Every change rewrites the whole
// template and reloads it as the server's current field list. Refusals are told in boxes
// (GetConsole()); a refused change leaves the file as it was. Calls may come from any
// thread; DeleteTemplate waits for the operator's answer, outside the editor's lock.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "profiles/user_field_template.h"

// The ".usr" files of the override folder's "UserFieldTemplates", without the extension,
// sorted ignoring case.
std::vector<std::string> UserFieldTemplateNames();

// The kinds of the kind list, codes 0 to 10: "Normal", "<PROMPT1>" to "<PROMPT4>", "<FILE>",
// then the system tokens.
const std::vector<std::string>& UserFieldKinds();
// "Device", "System".
const std::vector<std::string>& UserFieldScopes();

// The stored name of a field of `kind` typed as `caption`: the caption itself (Normal),
// "<PROMPT%d:%s>", "<FILE:%s>", or the kind's token.
std::string BuildUserFieldName(int kind, const std::string& caption);
// A row of the field list: "%4s %s" with "R" (required) then "Sys" or "Dev", and the name.
std::string UserFieldRow(const UserFieldRecord& field);

struct UserFieldEditorView {
  std::vector<std::string> templates;  // names without ".usr", as the folder holds them now
  std::string chosen_template;         // "" for none
  int kind = 0;
  int scope = 0;                       // 0 Device, 1 System
  std::string field_name;
  bool required = false;
  std::vector<UserFieldRecord> fields;
  int selected = -1;                   // index into fields, -1 for none
};

class UserFieldEditor {
 public:
  // Opening state: the profile's USER_FIELDS_TEMPLATE chosen (or the first template), its
  // fields loaded, nothing typed.
  void Open();
  UserFieldEditorView View() const;

  bool ChooseTemplate(const std::string& name);
  // A prompt field (numbers 1 to 4) shows its number as the kind and its caption; any other
  // field kind "Normal" and its whole name; the scope and required flag follow the type.
  bool SelectField(int index);
  bool SetKind(int kind);
  bool SetScope(int scope);
  bool SetRequired(bool required);
  void SetFieldName(const std::string& name);

  // Adds the typed field. Without a chosen template, `new_template` names the template to
  // create. The profile's USER_FIELDS_TEMPLATE is set and saved when it names none yet.
  bool Add(const std::string& new_template);
  bool Update();
  bool Delete();
  bool MoveUp();
  bool MoveDown();
  // Writes the current fields under `name` and chooses it.
  bool NewTemplate(const std::string& name);
  // Deletes the chosen template once the operator agrees.
  bool DeleteTemplate();

 private:
  bool ChooseLocked(const std::string& name);
  bool CheckedName(int kind, std::string& name) const;
  bool CreateTemplateLocked(const std::string& name, std::string& chosen);
  bool Rewrite(std::vector<UserFieldRecord> fields, int selected);

  mutable std::mutex mutex_;
  UserFieldEditorView state_;
};

UserFieldEditor& GetUserFieldEditor();
