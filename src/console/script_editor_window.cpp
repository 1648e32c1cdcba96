/*
 * Keeps the script editor window's state behind one mutex and answers the console's panel calls.
 * Fields copies that state, adds the file list, the name list and the test-run state, and builds
 * the fields from the copy. Command routes "set" keys and "run" buttons to the editing steps. A
 * line edit builds a line from the draft, checks its variable against the script's other lines,
 * then inserts, replaces, moves or deletes it and marks the script changed. A test run first saves
 * the named script, then hands it to the ScriptTestRun, whose thread asks the console to redraw
 * this panel.
 */
#include "console/script_editor_window.h"

#include "console/database_editor.h"
#include "console/reporting_fields.h"
#include "database/db_profile.h"
#include "erp/script_file.h"
#include "erp/script_run.h"
#include "foundation/text_helpers.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

constexpr const char* kNewScript = "(new script)";

// A selection is an index into the lines; -1, or any index outside them, counts as no selection.
bool Chosen(const ScriptEditorView& s) { return s.chosen >= 0 && s.chosen < static_cast<int>(s.lines.size()); }

bool CreatesVariable(const ScriptLineDraft& d) { return d.command == "VARIABLE" && d.subcommand == "CREATE"; }

// A run makes the variables in the order the lines create them: one more than it can hold,
// or a second of one name, would fail, so the editor does not take it. `replaced` is the
// line the draft replaces (-1 for none).
PanelRefusal CheckNewVariableOf(const std::vector<std::string>& lines, const ScriptLineDraft& draft, int replaced) {
  // Any other line passes at once. The trimmed draft name is compared with each line's name as
  // DraftOfLine splits it. With a limit of three and three other CREATE lines, a fourth is
  // refused, because the check is count >= kMaxScriptVariables.
  if (!CreatesVariable(draft)) return {};
  int count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ScriptLineDraft d = DraftOfLine(lines[i]);
    // Skipping the replaced line lets an edited CREATE line keep its own name without being
    // counted twice.
    if (static_cast<int>(i) == replaced || !CreatesVariable(d)) continue;
    if (d.variable == TrimWhiteSpace(draft.variable)) return {"Cannot Add Variable", "A variable of this name already exists"};
    ++count;
  }
  if (count >= kMaxScriptVariables) {
    return {"Cannot Add Variable", "The maximum number of variables allowed already exists."};
  }
  return {};
}

}  // namespace

ScriptEditorWindow& GetScriptEditorWindow() {
  // A function-local static, so the whole console shares one window, made on first use.
  static ScriptEditorWindow window;
  return window;
}

void ScriptEditorWindow::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = {};
}

bool ScriptEditorWindow::TestRunning() { return test_run_.Running(); }

std::vector<PanelField> ScriptEditorWindow::Fields() {
  ScriptEditorView view;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the copy is made under the lock. The file list, names and run state are read after the
    // lock is released and are never written back into state_.
    view = state_;
  }
  view.scripts = ScriptFileNames();
  view.names = ScriptNameList(view.lines, SourceFieldsOf(kUserFields));
  view.running = test_run_.Running();
  // Another script may be open by now: its lines are not the ones being run.
  view.running_line = test_run_.Script() == view.name ? test_run_.Line() : -1;
  view.run_message = test_run_.Outcome();
  return ScriptEditorFields(view);
}

std::string ScriptEditorWindow::Command(const std::string& command, const PanelArgs& args) {
  if (command == "set") return Set(PanelArg(args, "key"), PanelArg(args, "value"));
  if (command == "run") return Run(PanelArg(args, "button"), PanelArg(args, "argument"));
  return "unknown command " + command;
}

std::string ScriptEditorWindow::Set(const std::string& key, const std::string& value) {
  if (key == "script") {
    std::string current, chosen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current = state_.name;
    }
    // A failed match leaves the window as it was. An empty `chosen` after a match resets it to a
    // new script; any other name is opened.
    if (!ChosenEntry(ScriptFileNames(), current, kNewScript, value, chosen)) return "no such script";
    if (!chosen.empty()) return Open(chosen);
    Reset();
    return {};
  }
  // Every other key edits state_, so the lock is held for the rest of the call, SetDraft included.
  std::lock_guard<std::mutex> lock(mutex_);
  if (key == "kind") {
    int at = 0;
    if (!state_.name.empty()) return "A saved script keeps the kind its name gives it.";
    if (!ParseCount(value, 1, at)) return "no such kind";
    // Position 0 is HTTP and 1 is database; only an unnamed script may change kind.
    state_.kind = at == 1 ? ScriptKind::kDatabase : ScriptKind::kHttp;
    // HTTP_POST and DATABASE share a position: a line being written keeps only what the kind has.
    if (PositionOf(EditorCommands(state_.kind), state_.draft.command) < 0) state_.draft = {};
    return {};
  }
  if (key == "type") {
    int at = 0;
    if (!ParseCount(value, 1, at)) return "MYSQL or SQL";
    // `changed` stays set once set; picking the type already held does not set it.
    state_.changed = state_.changed || state_.type != ScriptTypeChoices()[at];
    state_.type = ScriptTypeChoices()[at];
    return {};
  }
  if (key == "lines") {
    int at = 0;
    // The upper bound is the last line's index. Choosing a line loads its parts into the draft, so
    // Edit Line starts from that line's text.
    if (!ParseCount(value, static_cast<int>(state_.lines.size()) - 1, at)) return "no such line";
    state_.chosen = at;
    state_.draft = DraftOfLine(state_.lines[at]);
    return {};
  }
  return SetDraft(key, value);
}

std::string ScriptEditorWindow::SetDraft(const std::string& key, const std::string& value) {
  ScriptLineDraft& d = state_.draft;
  if (key == "command") {
    std::string command;
    if (!ChosenEntry(EditorCommands(state_.kind), d.command, "Choose a command", value, command)) {
      return "no such command";
    }
    // Only a new command resets the subcommand, to its first one or to "" when it takes none.
    // Choosing the same command again keeps the draft's subcommand.
    if (command != d.command) {
      const std::vector<std::string>& subcommands = EditorSubcommands(command);
      d.subcommand = subcommands.empty() ? std::string() : subcommands.front();
    }
    d.command = command;
    return {};
  }
  if (key == "subcommand") {
    const std::vector<std::string>& subcommands = EditorSubcommands(d.command);
    // ChosenEntry writes straight into d.subcommand; the "" returned means it was taken.
    return ChosenEntry(subcommands, d.subcommand, "Choose a subcommand", value, d.subcommand) ? ""
                                                                                             : "no such subcommand";
  }
  if (key == "variable" || key == "value") {
    // BuildScriptLine makes the same two checks again; here they keep a bad text out of the draft
    // altogether.
    if (IsScriptNameHeading(value)) return "A heading is no name: choose a name under it.";
    if (!QuotableText(value)) return "A script line cannot hold a double quote (\") or a line break.";
    (key == "variable" ? d.variable : d.value) = value;
    return {};
  }
  return "unknown field " + key;
}

std::string ScriptEditorWindow::Run(const std::string& button, const std::string& argument) {
  if (button == "new_script") {
    Reset();
    return {};
  }
  if (button == "save") {
    std::string name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      name = state_.name;
    }
    if (name.empty()) return ShowRefusal({"Cannot Save Script", "Give the script a name with Save As first."});
    Save(name);
    return {};
  }
  if (button == "save_as") return SaveAs(argument);
  if (button == "delete_script") return DeleteScript();
  if (button == "run") return StartTestRun();
  if (button == "debug_log") {
    // Whether the log exists is checked at its resolved path, while the console is handed
    // kScriptDebugLog as it stands.
    if (!fs::Exists(fs::Resolve(kScriptDebugLog))) return ShowRefusal({"Cannot Load Log", "No debug log exists!"});
    GetConsole().OpenDocument(kScriptDebugLog);
    return {};
  }
  // Any other button is taken for a line edit; EditLines refuses the ones it does not know.
  return EditLines(button);
}

std::string ScriptEditorWindow::EditLines(const std::string& button) {
  if (button != "add_line" && button != "edit_line" && button != "move_up" && button != "move_down" &&
      button != "delete_line") {
    return "unknown button " + button;
  }
  PanelRefusal refusal;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The refusal is shown only after the lock is released.
    refusal = EditLinesLocked(button);
  }
  return ShowRefusal(refusal);
}

PanelRefusal ScriptEditorWindow::EditLinesLocked(const std::string& button) {
  std::vector<std::string>& lines = state_.lines;
  int& chosen = state_.chosen;
  if (button == "add_line" || button == "edit_line") {
    std::string error;
    // The draft is built and checked before the selection, so an incomplete line is reported even
    // when no line is chosen.
    const std::string line = BuildScriptLine(state_.draft, error);
    if (line.empty()) return {"Incomplete Line", error};
    // For Edit Line the chosen line is the one being replaced, so it is left out of the name and
    // count check.
    const PanelRefusal variable = CheckNewVariableOf(lines, state_.draft, button == "edit_line" ? chosen : -1);
    if (variable.Refused()) return variable;
    if (button == "edit_line") {
      if (!Chosen(state_)) return {"No Selection Made", "You must first select a line to update."};
      lines[chosen] = line;
    } else {
      if (static_cast<int>(lines.size()) >= kMaxScriptLines) {
        return {"Cannot Add Line", "A script holds at most 1,000 lines."};
      }
      chosen = Chosen(state_) ? chosen + 1 : static_cast<int>(lines.size());
      lines.insert(lines.begin() + chosen, line);
    }
    state_.changed = true;
    return {};
  }
  if (!Chosen(state_)) return {"No Selection Made", "You must first select a line."};
  if (button == "delete_line") {
    lines.erase(lines.begin() + chosen);
    // After a delete nothing is chosen, so pressing Delete again asks for a selection.
    chosen = -1;
  } else {
    const int other = button == "move_up" ? chosen - 1 : chosen + 1;
    // A move past either end does nothing and shows nothing, and the script is not marked changed.
    if (other < 0 || other >= static_cast<int>(lines.size())) return {};
    std::swap(lines[chosen], lines[other]);
    chosen = other;
  }
  state_.changed = true;
  return {};
}

std::string ScriptEditorWindow::StartTestRun() {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name = state_.name;
  }
  if (name.empty()) return ShowRefusal({"Cannot Run Script", "Save the script under a name before running it."});
  if (test_run_.Running()) return ShowRefusal({"Cannot Run Script", "A test run is still going."});
  // Save shows its own reason when it fails, so nothing more is returned.
  if (!Save(name)) return {};
  // Start checks again under its own lock, so a run begun after the check above is refused with
  // the same message. The callback runs on the test-run thread and only asks the console to redraw
  // this panel.
  if (!test_run_.Start(name, [] { GetConsole().PanelChanged(kScriptEditorName); })) {
    return ShowRefusal({"Cannot Run Script", "A test run is still going."});
  }
  return {};
}

void RegisterScriptEditorWindow() {
  PanelModel window;
  // Both hooks go through the one window that GetScriptEditorWindow returns.
  window.fields = [] { return GetScriptEditorWindow().Fields(); };
  window.command = [](const std::string& command, const PanelArgs& args) {
    return GetScriptEditorWindow().Command(command, args);
  };
  RegisterPanel(kScriptEditorName, std::move(window));
}
