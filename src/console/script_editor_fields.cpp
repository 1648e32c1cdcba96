/*
 * Builds the script editor window's panel fields from one ScriptEditorView snapshot, without
 * changing any state. ScriptEditorFields adds four groups in a fixed order: the file controls, the
 * line being written, the table of the script's lines and the test run. Whether a button is
 * enabled is worked out from the view: an empty name, whether the chosen index is in range, and
 * whether the draft builds into a line. The table columns come from parsing each stored line back
 * into a draft.
 */
#include "console/script_editor_fields.h"

#include <algorithm>
#include <cstdio>

#include "console/reporting_fields.h"

namespace {

constexpr const char* kFileGroup = "Script File";
constexpr const char* kLineGroup = "Line Editor";
constexpr const char* kListGroup = "Script Lines";
constexpr const char* kRunGroup = "Test Run";

void AddFileFields(std::vector<PanelField>& fields, const ScriptEditorView& view) {
  fields.push_back(ChoiceField("script", "Script", kFileGroup, view.scripts, view.name, "(new script)",
                               "The scripts of the override folder's scripts folder; choosing one opens it"));
  // Index 1 is the database entry of ScriptKindChoices and 0 the HTTP entry; the kind can be
  // changed only while the script has no name, because a saved script's kind follows from its file
  // name.
  fields.push_back(IndexChoiceField(
      "kind", "Script Kind", kFileGroup, ScriptKindChoices(), view.kind == ScriptKind::kDatabase ? 1 : 0,
      "HTTP scripts send requests, database scripts read values; a saved script keeps its "
      "kind by its name",
      view.name.empty()));
  if (view.kind == ScriptKind::kDatabase) {
    fields.push_back(IndexChoiceField("type", "Database Type", kFileGroup, ScriptTypeChoices(),
                                      std::max(0, PositionOf(ScriptTypeChoices(), view.type)),
                                      "The database the script is written for"));
  }
  fields.push_back(ButtonField("new_script", "New", kFileGroup, "Starts an empty script"));
  fields.push_back(ButtonField("save", "Save", kFileGroup, "Writes the script to its file", !view.name.empty()));
  PanelField save_as = ButtonField("save_as", "Save As...", kFileGroup, "Writes the script under a new name");
  save_as.prompt = "Save the script as";
  fields.push_back(save_as);
  fields.push_back(ButtonField("delete_script", "Delete Script", kFileGroup, "Deletes the script's file",
                               !view.name.empty()));
  if (!view.message.empty()) {
    fields.push_back(MakePanelField("message", "Script", kFileGroup, FieldKind::kNotice, view.message));
  }
}

PanelField NameField(const std::string& key, const std::string& label, const std::string& value,
                     const std::vector<std::string>& names, bool enabled, const std::string& tooltip) {
  PanelField f = MakePanelField(key, label, kLineGroup, FieldKind::kText, value, tooltip);
  f.choices = names;
  f.enabled = enabled;
  return f;
}

void AddLineFields(std::vector<PanelField>& fields, const ScriptEditorView& view) {
  const ScriptLineDraft& d = view.draft;
  fields.push_back(ChoiceField("command", "Command", kLineGroup, EditorCommands(view.kind), d.command,
                               "Choose a command", "The first word of the line"));
  const std::vector<std::string>& subcommands = EditorSubcommands(d.command);
  // IF takes a comparison where other commands take a subcommand, so only the label changes.
  PanelField sub = ChoiceField("subcommand", d.command == "IF" ? "Comparison" : "Subcommand", kLineGroup, subcommands,
                               d.subcommand, subcommands.empty() ? "(none)" : "Choose a subcommand",
                               "What the command does");
  sub.enabled = !subcommands.empty();
  fields.push_back(sub);
  const ScriptLineShape shape = ShapeOf(d.command, d.subcommand);
  // A command and subcommand pair with no known form leaves both the variable and the value fields
  // enabled, since nothing is known about which of them it uses.
  const bool known = !shape.form.empty();
  fields.push_back(NameField("variable", "Variable", d.variable, view.names, !known || shape.variable,
                             "The variable or user field the line sets, or the name it works on"));
  fields.push_back(NameField("value", "Value", d.value, view.names, !known || shape.value,
                             "A literal in single quotes ('text'), or a name whose value is used"));
  std::string error;
  const std::string built = BuildScriptLine(d, error);
  // When the draft does not build yet, the field shows the shape's form as a pattern and uses the
  // builder's error as its tooltip.
  PanelField line = MakePanelField("line", "Line", kLineGroup, FieldKind::kText, built.empty() ? shape.form : built,
                                   built.empty() ? error : "The line as it goes into the script");
  // The line is built from the fields above it and is only shown; it cannot be typed into.
  line.enabled = false;
  fields.push_back(line);
  // The chosen index may be -1 or stale, so it is checked against the line count before any line
  // button depends on it.
  const bool chosen = view.chosen >= 0 && view.chosen < static_cast<int>(view.lines.size());
  fields.push_back(ButtonField("add_line", "Add Line", kLineGroup,
                               "Puts the line after the chosen line (at the end when none is chosen)", !built.empty()));
  fields.push_back(ButtonField("edit_line", "Update Line", kLineGroup, "Replaces the chosen line with this one",
                               chosen && !built.empty()));
  fields.push_back(ButtonField("move_up", "Move Up", kLineGroup, "Moves the chosen line one place up",
                               chosen && view.chosen > 0));
  fields.push_back(ButtonField("move_down", "Move Down", kLineGroup, "Moves the chosen line one place down",
                               chosen && view.chosen + 1 < static_cast<int>(view.lines.size())));
  fields.push_back(ButtonField("delete_line", "Delete Line", kLineGroup, "Removes the chosen line", chosen));
}

void AddListFields(std::vector<PanelField>& fields, const ScriptEditorView& view) {
  // Example: 1 line gives "1 Line" and 3 give "3 Lines", with " (not saved)" added after unsaved
  // edits.
  std::string caption = std::to_string(view.lines.size()) + (view.lines.size() == 1 ? " Line" : " Lines");
  if (view.changed) caption += " (not saved)";
  // During a run that has reached a line, the table highlights that line in place of the user's
  // selection.
  const int shown = view.running && view.running_line >= 0 ? view.running_line : view.chosen;
  PanelField table = MakePanelField("lines", caption, kListGroup, FieldKind::kTable,
                                    shown < 0 ? "" : std::to_string(shown));
  table.columns = {"#", "Command", "Subcommand", "Variable", "Value"};
  for (size_t i = 0; i < view.lines.size(); ++i) {
    const ScriptLineDraft d = DraftOfLine(view.lines[i]);
    table.rows.push_back({ScriptLineNumber(static_cast<int>(i)), d.command, d.subcommand, d.variable, d.value});
    table.row_keys.push_back(std::to_string(i));
  }
  fields.push_back(table);
}

void AddRunFields(std::vector<PanelField>& fields, const ScriptEditorView& view) {
  fields.push_back(ButtonField("run", view.running ? "Running..." : "Run", kRunGroup,
                               "Saves the script and runs it as a test (no device); its steps go to the debug log",
                               !view.running && !view.lines.empty()));
  fields.push_back(ButtonField("debug_log", "Open Debug Log", kRunGroup, "Shows the debug log of the last test run"));
  if (!view.run_message.empty()) {
    fields.push_back(MakePanelField("run_message", "Test Run", kRunGroup, FieldKind::kNotice, view.run_message));
  }
}

}  // namespace

const std::vector<std::string>& ScriptKindChoices() {
  static const std::vector<std::string> kinds = {"HTTP API script (.api)", "Database script (.cfg)"};
  return kinds;
}

const std::vector<std::string>& ScriptTypeChoices() {
  static const std::vector<std::string> types = {"MYSQL", "SQL"};
  return types;
}

std::string ScriptLineNumber(int index) {
  char number[16];
  // Indexes count from zero and are padded to two digits: 7 gives "07", 12 gives "12"; the 16-byte
  // buffer fits any int.
  std::snprintf(number, sizeof number, "%02d", index);
  return number;
}

std::vector<PanelField> ScriptEditorFields(const ScriptEditorView& view) {
  std::vector<PanelField> fields;
  AddFileFields(fields, view);
  AddLineFields(fields, view);
  AddListFields(fields, view);
  AddRunFields(fields, view);
  return fields;
}
