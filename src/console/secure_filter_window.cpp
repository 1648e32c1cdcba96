// The "Secure Filter" window: the erasure-sequence editor drawn as a form, the sequence
// choice above its step list, the chosen step's activation and the move and update buttons.
#include <cerrno>
#include <cstdlib>

#include "console/json_writer.h"
#include "console/panel_json.h"
#include "console/panels.h"
#include "console/profile_windows.h"
#include "platform/console.h"
#include "profiles/erase_sequences.h"
#include "profiles/pxe_windows.h"
#include "profiles/sequence_editor.h"

namespace {

// The group every field of this window is placed in.
constexpr const char* kGroup = "Erasure Sequence";

// The list index is the activation code, 0 to 3, so the chosen position is passed to SetActivation
// as that code.
std::vector<std::string> ActivationNames() {
  std::vector<std::string> names;
  for (int code = 0; code < 4; ++code) names.push_back(EraseActiveName(code));
  return names;
}

// A button with no value; only `enabled` depends on the editor's state.
PanelField Button(const char* key, const char* label, bool enabled, const char* tooltip) {
  PanelField f = MakePanelField(key, label, kGroup, FieldKind::kButton, {}, tooltip);
  f.enabled = enabled;
  return f;
}

std::vector<PanelField> FieldsOf(const SequenceEditorSnapshot& editor) {
  // A closed editor shows only this notice, so none of the other fields or buttons can be sent.
  if (editor.closed) {
    return {MakePanelField("closed", "Closed", kGroup, FieldKind::kNotice,
                           "This window is closed. Open it again from the PXE Configuration panel.")};
  }
  std::vector<PanelField> fields;
  // Each choice field holds its chosen index as decimal text, which Set parses back with
  // ParsePosition.
  PanelField sequence = MakePanelField("SEQUENCE", "Erasure method", kGroup, FieldKind::kChoice,
                                       std::to_string(editor.sequence),
                                       "The method whose secure operations are shown");
  sequence.choices = SequenceNames();
  fields.push_back(std::move(sequence));

  PanelField steps = MakePanelField("STEPS", "Secure operations, in the order they are tried", kGroup,
                                    FieldKind::kChoice, std::to_string(editor.step),
                                    "Choose an operation to change its activation or its place");
  steps.choices = editor.rows;
  fields.push_back(std::move(steps));

  PanelField activation = MakePanelField("ACTIVATION", "Activation", kGroup, FieldKind::kChoice,
                                         std::to_string(editor.activation),
                                         "The kinds of drive the chosen operation is allowed on");
  activation.choices = ActivationNames();
  // With no step chosen (step below 0) the activation cannot be changed.
  activation.enabled = editor.step >= 0;
  fields.push_back(std::move(activation));

  fields.push_back(Button("up", "Move Up", editor.can_move_up, "Try the chosen operation before the one above it"));
  fields.push_back(Button("down", "Move Down", editor.can_move_down, "Try the chosen operation after the one below it"));
  // Update stays enabled whatever is chosen.
  fields.push_back(Button("update", "Update", true, "Save the sequences into the PXE profile and close"));
  return fields;
}

std::vector<PanelField> Fields() { return FieldsOf(GetSequenceEditor().Snapshot()); }

std::string ModelJson() {
  // One snapshot feeds both the closed flag and the fields, so the two always agree.
  const SequenceEditorSnapshot editor = GetSequenceEditor().Snapshot();
  const std::vector<PanelField> fields = FieldsOf(editor);
  JsonWriter json;
  json.BeginObject().Key("closed").Bool(editor.closed).Key("fields");
  WritePanelFields(json, fields);
  json.Key("commands");
  WritePanelCommands(json, fields);
  json.EndObject();
  return json.Text();
}

bool ParsePosition(const std::string& text, int& out) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(begin, &end, 10);
  // The whole text must be a decimal integer from -1 to 1000. "", "3x" and out-of-range numbers
  // all fail; -1 is let through.
  if (end == begin || *end != '\0' || errno != 0 || value < -1 || value > 1000) return false;
  out = static_cast<int>(value);
  return true;
}

std::string Set(const std::string& key, const std::string& value) {
  SequenceEditor& editor = GetSequenceEditor();
  int position = 0;
  // The value is parsed before the key is checked, so a bad value is reported even for an unknown
  // key.
  if (!ParsePosition(value, position)) return "not a position: " + value;
  bool taken = false;
  if (key == "SEQUENCE") taken = editor.ChooseSequence(position);
  else if (key == "STEPS") taken = editor.ChooseStep(position);
  else if (key == "ACTIVATION") taken = editor.SetActivation(position);
  else return "no field " + key;
  // Each editor call returns false when it refuses the position, and the refusal is reported as
  // text.
  return taken ? "" : "The value was not taken.";
}

std::string Run(const std::string& button) {
  SequenceEditor& editor = GetSequenceEditor();
  if (button == "up") return editor.MoveUp() ? "" : "The chosen operation cannot move up.";
  if (button == "down") return editor.MoveDown() ? "" : "The chosen operation cannot move down.";
  // Update's own text is passed on as the answer.
  if (button == "update") return editor.Update();
  return "no button " + button;
}

std::string Command(const std::string& command, const PanelArgs& args) {
  // While the editor is closed, every command is refused before anything is parsed.
  if (GetSequenceEditor().Closed()) return "The window is closed.";
  std::string error;
  if (command == "set") error = Set(PanelArg(args, "key"), PanelArg(args, "value"));
  else if (command == "run") error = Run(PanelArg(args, "button"));
  else return "unknown command " + command;
  // The panel is redrawn after any set or run, even one that was refused; an unknown command
  // returns before this.
  GetConsole().PanelChanged(kSecureFilterPanelName);
  return error;
}

}  // namespace

void RegisterSecureFilterWindow() {
  PanelModel model;
  model.fields = Fields;
  model.json = ModelJson;
  model.command = Command;
  RegisterPanel(kSecureFilterPanelName, std::move(model));
}
