// The "User Field Templates" window: the template choice, the field being typed, and the
// template's field list, drawn from the user-field editor.
#include "console/profile_windows.h"

#include "console/panels.h"
#include "console/reporting_fields.h"
#include "platform/console.h"
#include "profiles/pxe_windows.h"
#include "profiles/user_field_editor.h"

namespace {

// Each field below carries one of these group names: the template controls, the field being typed,
// and the template's list.
constexpr const char* kTemplateGroup = "Template";
constexpr const char* kFieldGroup = "User Field";
constexpr const char* kListGroup = "User Fields";

// Every value and enabled flag comes from one View() snapshot, so they agree with each other.
// chosen means a template name is set; selected means a list row is chosen, a negative index
// meaning none.
std::vector<PanelField> UserFieldsFields() {
  const UserFieldEditorView view = GetUserFieldEditor().View();
  const bool chosen = !view.chosen_template.empty();
  const bool selected = view.selected >= 0;
  std::vector<PanelField> fields;

  fields.push_back(IndexChoiceField("TEMPLATE", "User Field Templates", kTemplateGroup, view.templates,
                                    PositionOf(view.templates, view.chosen_template),
                                    "The templates of the override folder's UserFieldTemplates"));
  PanelField create = ButtonField("new_template", "New Template...", kTemplateGroup,
                                  "Writes the fields shown to a new template and chooses it");
  create.prompt = "Name of the new template";
  fields.push_back(create);
  fields.push_back(ButtonField("delete_template", "Delete Template", kTemplateGroup, "Deletes the chosen template",
                               chosen));

  fields.push_back(IndexChoiceField("KIND", "User Field Type", kFieldGroup, UserFieldKinds(), view.kind,
                                    "Asked from the operator (Normal), filled from a prompt or a file, or by the "
                                    "system"));
  fields.push_back(MakePanelField("FIELD_NAME", "User Field Name", kFieldGroup, FieldKind::kText, view.field_name,
                                  "The field's caption (the prompt's or file's caption for those types)"));
  fields.push_back(IndexChoiceField("SCOPE", "Scope", kFieldGroup, UserFieldScopes(), view.scope,
                                    "Whether the field is asked per device or once per system"));
  fields.push_back(MakePanelField("REQUIRED", "Make this field required", kFieldGroup, FieldKind::kCheck,
                                  view.required ? "1" : "0", "The operator must fill the field in"));
  PanelField display = MakePanelField("DISPLAY_NAME", "Display Name", kFieldGroup, FieldKind::kText,
                                      selected ? view.fields[view.selected].display_name : "",
                                      "The name reports and clients show for the chosen field");
  // Shows the chosen list row's display name and is never editable here; with no row chosen it is
  // empty.
  display.enabled = false;
  fields.push_back(display);
  // Add is enabled while the template holds fewer than kMaxUserFields fields; with no template
  // chosen it asks for a name, and that typed name reaches editor.Add as its argument.
  PanelField add = ButtonField("add", "Add", kFieldGroup, "Adds the typed field to the template",
                               static_cast<int>(view.fields.size()) < kMaxUserFields);
  if (!chosen) add.prompt = "Name of the new template";
  fields.push_back(add);
  fields.push_back(ButtonField("update", "Update", kFieldGroup, "Replaces the chosen field with the typed one",
                               selected));

  std::vector<std::string> rows;
  for (const UserFieldRecord& f : view.fields) rows.push_back(UserFieldRow(f));
  fields.push_back(IndexChoiceField("FIELDS", "User Fields", kListGroup, rows, view.selected,
                                    "R: required; Sys or Dev: system or device field"));
  const int count = static_cast<int>(view.fields.size());
  // Move Up needs a chosen row below the first. Move Down needs a chosen row that is not the last
  // and whose next index stays below kMaxUserFields; e.g. with three fields, row 1 can move down
  // and row 2 cannot.
  fields.push_back(ButtonField("up", "Move Up", kListGroup, "Moves the chosen field up", view.selected > 0));
  fields.push_back(ButtonField("down", "Move Down", kListGroup, "Moves the chosen field down",
                               selected && view.selected + 1 < count && view.selected + 1 < kMaxUserFields));
  fields.push_back(ButtonField("delete", "Delete", kListGroup, "Removes the chosen field", selected));
  return fields;
}

// The position `value` of a list of `count` entries; false for anything else.
bool Position(const std::string& value, size_t count, int& out) {
  // The count check comes first because count - 1 is the bound passed to ParseCount; with three
  // entries the bound is 2, and an empty list rejects every value instead of passing -1.
  return count > 0 && ParseCount(value, static_cast<int>(count) - 1, out);
}

// An empty string means the value was taken; anything else is the message returned to the page.
std::string SetField(const std::string& key, const std::string& value) {
  UserFieldEditor& editor = GetUserFieldEditor();
  int at = 0;
  // The index is turned into a name from a fresh View(); if ChooseTemplate then fails, the reply
  // says the template is no longer there.
  if (key == "TEMPLATE") {
    const std::vector<std::string> names = editor.View().templates;
    if (!Position(value, names.size(), at)) return "no such template";
    return editor.ChooseTemplate(names[at]) ? "" : "The template is no longer there.";
  }
  if (key == "FIELDS") {
    return Position(value, editor.View().fields.size(), at) && editor.SelectField(at) ? "" : "no such field";
  }
  if (key == "KIND") return Position(value, UserFieldKinds().size(), at) && editor.SetKind(at) ? "" : "no such type";
  if (key == "SCOPE") return Position(value, UserFieldScopes().size(), at) && editor.SetScope(at) ? "" : "no such scope";
  if (key == "REQUIRED") {
    int on = 0;
    return ParseSwitch(value, on) && editor.SetRequired(on != 0) ? "" : "0 or 1";
  }
  // Any text is accepted as the name, so this key never fails.
  if (key == "FIELD_NAME") {
    editor.SetFieldName(value);
    return {};
  }
  return "unknown field " + key;
}

// A button that did nothing has already said why in a box, or had nothing to do.
std::string RunButton(const std::string& button, const std::string& argument) {
  UserFieldEditor& editor = GetUserFieldEditor();
  // add and new_template take the page's argument, the name typed into the button's prompt; the
  // other buttons ignore it.
  if (button == "add") editor.Add(argument);
  else if (button == "update") editor.Update();
  else if (button == "delete") editor.Delete();
  else if (button == "up") editor.MoveUp();
  else if (button == "down") editor.MoveDown();
  else if (button == "new_template") editor.NewTemplate(argument);
  else if (button == "delete_template") editor.DeleteTemplate();
  else return "unknown button " + button;
  return {};
}

std::string UserFieldsCommand(const std::string& command, const PanelArgs& args) {
  std::string result;
  if (command == "set") {
    result = SetField(PanelArg(args, "key"), PanelArg(args, "value"));
  } else if (command == "run") {
    result = RunButton(PanelArg(args, "button"), PanelArg(args, "argument"));
  } else {
    return "unknown command " + command;
  }
  // Both set and run mark the panel changed whatever their result, so the page re-renders even
  // after a refused value; an unknown command returns before that.
  GetConsole().PanelChanged(kUserFieldsPanelName);
  return result;
}

}  // namespace

// Registers the field builder and the command handler under the panel's name.
void RegisterUserFieldsWindow() { RegisterPanel(kUserFieldsPanelName, {UserFieldsFields, UserFieldsCommand}); }
