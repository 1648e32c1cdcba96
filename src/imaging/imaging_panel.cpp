// The Imaging panel's commands: the named commands of the console's API and the "set" and
// "run" of its field renderer, both mapped onto the same operations.
#include "imaging/imaging_panel.h"

#include "imaging/imaging_panel_commands.h"
#include "imaging/imaging_panel_state.h"

namespace {

using Args = std::map<std::string, std::string>;

// Returns a pointer into the map rather than a copy, so callers can tell an argument that was not
// given (nullptr) from one given as "". Several commands rely on that: an absent argument keeps
// the panel's current value, while an empty one clears it.
const std::string* Find(const Args& args, const char* name) {
  auto it = args.find(name);
  return it == args.end() ? nullptr : &it->second;
}

// An absent argument reads as "", so commands that need a value get the same result for a missing
// argument as for an empty one.
std::string Arg(const Args& args, const char* name) {
  const std::string* value = Find(args, name);
  return value ? *value : std::string();
}

// Runs `choose` with the position of `name` in the list `names` of the panel.
template <typename Choose>
std::string ChooseByName(std::vector<std::string> ImagingPanelState::*names, const std::string& name,
                         const char* missing, Choose choose) {
  // The position is found under the panel's lock, and the lock is released before `choose` runs.
  // The Choose* operations, such as ChooseImagingModel, lock the same std::mutex themselves, and
  // that mutex is not recursive. An empty name passes -1 to `choose`.
  int index;
  {
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.mutex);
    index = name.empty() ? -1 : ImagingIndexOf(s.*names, name);
  }
  // A name that is given but not listed returns `missing` and chooses nothing.
  if (!name.empty() && index < 0) return missing;
  return choose(index);
}

// A position argument; false when it is not one below `count`.
bool IndexArg(const Args& args, size_t count, int& index) {
  // With no "index" argument, `index` keeps the caller's current value, so the line chosen before
  // stays chosen.
  const std::string* value = Find(args, "index");
  if (!value) return true;  // the chosen one stays
  return ParsePanelRow(*value, count, index);
}

// The model's name and values given by name ("model", "image", "os", "bios", "script"); a
// value that is not one of its choices is refused before anything is taken.
std::string TakeModelArgs(const Args& args) {
  // The whole check runs under one lock. The script choices get "None" in front, so a model can
  // name no script, followed by the listed scripts.
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  struct Named {
    const char* arg;
    std::vector<std::string> choices;
    std::string ModelFile::*value;
  };
  std::vector<std::string> scripts{"None"};
  scripts.insert(scripts.end(), s.scripts.begin(), s.scripts.end());
  // Each entry pairs an argument name with a copy of its choice list and the ModelFile member it
  // sets. What is stored is the choice's own text, n.choices[at], not the text of the argument.
  const Named named[] = {{"image", s.images, &ModelFile::image},
                         {"os", ImagingOsChoices(), &ModelFile::os},
                         {"bios", ImagingBiosChoices(), &ModelFile::bios},
                         {"script", scripts, &ModelFile::script}};
  // The values are worked on as a copy and stored only after every argument passes. Example:
  // image="X" (listed) with os="Windows 99" returns "no such os: Windows 99", and the image is not
  // applied either.
  ModelFile values = s.values;
  for (const Named& n : named) {
    const std::string* value = Find(args, n.arg);
    if (!value) continue;
    const int at = ImagingIndexOf(n.choices, *value);
    // An empty value clears the field. A non-empty value must match one of the choices.
    if (!value->empty() && at < 0) return "no such " + std::string(n.arg) + ": " + *value;
    values.*n.value = value->empty() ? "" : n.choices[at];
  }
  s.values = std::move(values);
  // The model name is taken without any check here; the add and update operations check it before
  // writing a file.
  if (const std::string* model = Find(args, "model")) s.name = *model;
  return {};
}

// The line fields given by name ("command", "source", "dest", "location", and "index" of
// the line to update).
std::string TakeLineArgs(const Args& args) {
  // Works the same way as TakeModelArgs: a copy of the line fields, stored only when every
  // argument passes. An empty command has no clearing case, so a command can only be replaced by a
  // listed one.
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  ScriptLine fields = s.fields;
  if (const std::string* command = Find(args, "command")) {
    if (ImagingIndexOf(ScriptCommands(), *command) < 0) return "no such command: " + *command;
    fields.command = ScriptCommands()[ImagingIndexOf(ScriptCommands(), *command)];
  }
  if (const std::string* location = Find(args, "location")) {
    const int at = ImagingIndexOf(ShortcutLocations(), *location);
    if (!location->empty() && at < 0) return "no such location: " + *location;
    fields.location = location->empty() ? "" : ShortcutLocations()[at];
  }
  if (const std::string* source = Find(args, "source")) fields.source = *source;
  if (const std::string* dest = Find(args, "dest")) fields.dest = *dest;
  // The line position is checked against the current number of lines before anything is stored.
  // The fields and the chosen line are then committed together.
  int line = s.line;
  if (!IndexArg(args, s.lines.size(), line)) return "no such line";
  s.fields = std::move(fields);
  s.line = line;
  return {};
}

// Chooses the line "index" names (when given), then runs `then`.
template <typename Then>
std::string WithLine(const Args& args, Then then) {
  {
    // Only the choice of line happens under the lock. `then` runs after the lock's scope has
    // ended.
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.mutex);
    int line = s.line;
    if (!IndexArg(args, s.lines.size(), line)) return "no such line";
    s.line = line;
  }
  return then();
}

// Only the view flag changes. ImagingPanelFields reads it to build the buttons and fields of one
// view.
std::string ShowView(ImagingView view) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.view = view;
  return {};
}

// A choice's position as its entry's text ("" for none).
std::string ChoiceText(const std::vector<std::string>& choices, const std::string& value, std::string& text) {
  // Turns a position sent by the field renderer back into the entry's text. A negative position
  // stores "". Example: choices {"A","B"} and value "1" give "B".
  int index;
  if (!ParsePanelRow(value, choices.size(), index)) return "no such choice";
  text = index < 0 ? "" : choices[index];
  return {};
}

// Text fields and choices are stored directly under the lock. For the list keys, only the row
// count is read under the lock. The Choose* call comes after the lock is released, because
// ChooseImagingModel takes the same non-recursive mutex.
std::string SetField(const std::string& key, const std::string& value) {
  ImagingPanelState& s = ImagingPanel();
  int index = -1;
  size_t count = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (key == "MODEL") {
      s.name = value;
      return {};
    }
    if (key == "SOURCE") {
      s.fields.source = value;
      return {};
    }
    if (key == "DEST") {
      s.fields.dest = value;
      return {};
    }
    if (key == "IMAGE") return ChoiceText(ImageChoices(s), value, s.values.image);
    if (key == "OS") return ChoiceText(OsChoicesOf(s), value, s.values.os);
    if (key == "BIOS") return ChoiceText(BiosChoicesOf(s), value, s.values.bios);
    if (key == "MODEL_SCRIPT") return ChoiceText(ModelScriptChoices(s), value, s.values.script);
    if (key == "LOCATION") return ChoiceText(ShortcutLocations(), value, s.fields.location);
    // An empty choice is not stored, so the command field never becomes blank through "set".
    if (key == "COMMAND") {
      std::string command;
      std::string error = ChoiceText(ScriptCommands(), value, command);
      if (error.empty() && !command.empty()) s.fields.command = command;
      return error;
    }
    if (key == "DRIVERS") {
      return ParsePanelRow(value, s.values.drivers.size(), s.driver) ? "" : "no such driver";
    }
    if (key == "MODELS") count = s.models.size();
    else if (key == "SCRIPT_NAME") count = s.scripts.size();
    else if (key == "LINES") count = s.lines.size();
    else if (key == "UPDATE_LIST") count = s.update_lists.size();
    else return "unknown field " + key;
  }
  // The row is parsed against the count read under the lock, but the list can change before the
  // Choose* call takes the lock again.
  if (!ParsePanelRow(value, count, index)) return "no such entry";
  if (key == "MODELS") return ChooseImagingModel(index);
  if (key == "SCRIPT_NAME") return ChooseImagingScript(index);
  if (key == "LINES") return ChooseImagingLine(index);
  return ChooseImagingUpdateList(index);
}

// Maps the renderer's button keys onto the same operations as the named commands. `argument`
// carries the answer to a button's prompt, which DRIVER_ADD, SAVE and BROWSE use.
std::string RunButton(const std::string& button, const std::string& argument) {
  if (button == "WINDOWS_CONFIG") return ShowView(ImagingView::kModels);
  if (button == "WINDOWS_UPDATES") return ShowView(ImagingView::kUpdates);
  if (button == "MODEL_ADD") return AddImagingModel();
  if (button == "MODEL_UPDATE") return UpdateImagingModel();
  if (button == "MODEL_DELETE") return DeleteImagingModel();
  if (button == "DRIVER_ADD") return AddImagingDriver(argument);
  if (button == "DRIVER_REMOVE") return RemoveImagingDriver();
  if (button == "SAVE") return SaveImagingScript(argument);
  if (button == "BROWSE") return BrowseImagingSource(argument);
  if (button == "LINE_ADD") return AddImagingLine();
  if (button == "LINE_UPDATE") return UpdateImagingLine();
  if (button == "LINE_DELETE") return DeleteImagingLine();
  if (button == "LINE_UP") return MoveImagingLine(-1);
  if (button == "LINE_DOWN") return MoveImagingLine(1);
  if (button == "UPDATES_RUN") return RunImagingUpdates();
  return "unknown button " + button;
}

std::string Run(const std::string& command, const Args& args) {
  if (command == "set") return SetField(Arg(args, "key"), Arg(args, "value"));
  if (command == "run") return RunButton(Arg(args, "button"), Arg(args, "argument"));
  if (command == "windows_config") return ShowView(ImagingView::kModels);
  if (command == "windows_updates") return ShowView(ImagingView::kUpdates);
  if (command == "model_select") {
    return ChooseByName(&ImagingPanelState::models, Arg(args, "model"), "no such model", ChooseImagingModel);
  }
  // The arguments are taken first. A refused argument stops the command before any model file is
  // written.
  if (command == "model_add" || command == "model_update") {
    std::string error = TakeModelArgs(args);
    if (!error.empty()) return error;
    return command == "model_add" ? AddImagingModel() : UpdateImagingModel();
  }
  if (command == "model_delete") return DeleteImagingModel();
  if (command == "driver_add") return AddImagingDriver(Arg(args, "path"));
  if (command == "driver_remove") {
    // An "index" argument first chooses the driver through the "set" path, so a bad position
    // returns "no such driver" and nothing is removed.
    if (const std::string* index = Find(args, "index")) {
      std::string error = SetField("DRIVERS", *index);
      if (!error.empty()) return error;
    }
    return RemoveImagingDriver();
  }
  if (command == "script_select") {
    return ChooseByName(&ImagingPanelState::scripts, Arg(args, "script"), "no such script", ChooseImagingScript);
  }
  if (command == "line_add" || command == "line_update") {
    std::string error = TakeLineArgs(args);
    if (!error.empty()) return error;
    return command == "line_add" ? AddImagingLine() : UpdateImagingLine();
  }
  // Unlike WithLine, this command parses "index" even when the argument is absent, and a failed
  // parse returns "no such line".
  if (command == "line_select") {
    int index = -1;
    {
      ImagingPanelState& s = ImagingPanel();
      std::lock_guard<std::mutex> lock(s.mutex);
      if (!ParsePanelRow(Arg(args, "index"), s.lines.size(), index)) return "no such line";
    }
    return ChooseImagingLine(index);
  }
  // These commands choose the given line first (or keep the current one), then act on it.
  if (command == "line_delete") return WithLine(args, DeleteImagingLine);
  if (command == "line_up") return WithLine(args, [] { return MoveImagingLine(-1); });
  if (command == "line_down") return WithLine(args, [] { return MoveImagingLine(1); });
  if (command == "script_save") return SaveImagingScript(Arg(args, "name"));
  if (command == "updates_select") {
    return ChooseByName(&ImagingPanelState::update_lists, Arg(args, "list"), "no such update list",
                        ChooseImagingUpdateList);
  }
  if (command == "updates_run") return RunImagingUpdates();
  return "unknown command " + command;
}

// Takes the lock around the first filling. RunImagingPanelCommand and AddImagingForcedDriver call
// this before they look at any list position.
void FillOnce() {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  FillImagingPanelOnce(s);
}

}  // namespace

// ImagingPanelChanged runs after every command, including refused and unknown ones, so the console
// redraws either way.
std::string RunImagingPanelCommand(const std::string& command, const std::map<std::string, std::string>& args) {
  FillOnce();
  std::string error = Run(command, args);
  ImagingPanelChanged();
  return error;
}

// Follows the same bracket as RunImagingPanelCommand: fill once, act, report the change. The
// refusal box is returned rather than shown.
std::optional<ImagingBox> AddImagingForcedDriver(const std::string& inf_path) {
  FillOnce();
  std::optional<ImagingBox> refusal = ForceImagingDriver(inf_path);
  ImagingPanelChanged();
  return refusal;
}
