// The Imaging panel's script editor: the chosen script's lines, built from the line fields
// and read back into them, moved and deleted; every change rewrites the chosen script's file.
#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/log.h"
#include "imaging/imaging_panel_commands.h"
#include "imaging/imaging_panel_state.h"
#include "platform/fs.h"
#include "profiles/profile_hooks.h"

namespace {

constexpr const char* kChooseLine = "Choose a line of the script first";

bool IsShortcut(const std::string& command) { return command == "NEW_SHORTCUT"; }

// The line the fields make, or the box refusing them. A copy's source is kept in its
// client-side form (the fields show that form afterwards).
struct BuiltLine {
  std::optional<ImagingBox> refusal;
  ScriptLine fields;
  std::string text;
};

BuiltLine BuildLine(ScriptLine f) {
  BuiltLine built;
  if (f.source.empty()) {
    built.refusal = ImagingBox{"No Source Entered", "You must type a source to copy, execute or create a shortcut for!"};
    return built;
  }
  if (IsCopyCommand(f.command)) {
    std::optional<std::string> client = ClientSidePath(ImagingOverrideFolder(), f.source);
    if (!client) {
      built.refusal = kOutsideOfScope;
      return built;
    }
    f.source = *client;
    if (f.dest.empty()) {
      built.refusal = ImagingBox{"No Destination Entered", "You must type a destination to copy to!"};
      return built;
    }
  } else if (IsShortcut(f.command)) {
    if (f.dest.empty()) {
      built.refusal = ImagingBox{"No Name Entered",
                                 "You must enter a name for the shortcut!\r\n\r\nEX: Source : C:\\Windows\\notepad.exe   "
                                 "NAME: Notepad"};
      return built;
    }
  }
  // The fields a command does not show are left out of its line.
  ScriptLine line = f;
  if (!IsCopyCommand(f.command) && !IsShortcut(f.command)) line.dest.clear();
  if (!IsShortcut(f.command)) line.location.clear();
  built.refusal = ScriptLineRefusal(line);
  built.fields = f;
  built.text = FormatScriptLine(line);
  return built;
}

// Takes `lines` as the script's lines, after writing them to the chosen script's file (a
// script not yet saved keeps them in the panel only). False, nothing taken, when the file
// cannot be written. Called with the mutex held.
bool TakeLines(ImagingPanelState& s, std::vector<std::string> lines) {
  const std::string override_folder = ImagingOverrideFolder();
  if (!override_folder.empty() && ImagingValidIndex(s.scripts, s.script) &&
      !SaveScriptFile(override_folder, s.scripts[s.script], lines)) {
    return false;
  }
  s.lines = std::move(lines);
  return true;
}

std::string NotWritten() {
  return RefuseWith("Script Not Saved", "The script file could not be written; it is left as it was.");
}

// Adds (`index` -1) or replaces a line with the one the fields make.
std::string PutLine(bool update) {
  ImagingPanelState& s = ImagingPanel();
  ScriptLine fields;
  bool chosen;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    chosen = ImagingValidIndex(s.lines, s.line);
    fields = s.fields;
  }
  if (update && !chosen) return RefuseWith("No Line Selected", "No Script Line Selected!  Nothing to update.");
  BuiltLine built = BuildLine(fields);
  if (built.refusal) return RefuseWith(*built.refusal);
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> lines = s.lines;
    if (!update) {
      lines.push_back(built.text);
    } else if (ImagingValidIndex(lines, s.line)) {
      lines[s.line] = built.text;
    } else {
      return kChooseLine;  // the line went while the fields were checked
    }
    if (TakeLines(s, std::move(lines))) {
      s.fields = built.fields;
      return {};
    }
  }
  return NotWritten();
}

// The listed name of a script file: without its ".scr" (any case).
std::string ListedName(const std::string& file) { return file.substr(0, file.size() - 4); }

}  // namespace

std::string ChooseImagingScript(int index) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!LoadImagingScript(s, index)) return "The script file could not be read";
  return {};
}

std::string ChooseImagingLine(int index) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.line = ImagingValidIndex(s.lines, index) ? index : -1;
  if (s.line < 0) return {};
  ScriptLine read = ParseScriptLine(s.lines[s.line]);
  // A line written by hand whose first word is no command leaves the command choice as it
  // was, as a line that names no location leaves the location choice.
  const std::vector<std::string>& commands = ScriptCommands();
  if (std::find(commands.begin(), commands.end(), read.command) == commands.end()) read.command = s.fields.command;
  if (read.location.empty()) read.location = s.fields.location;
  s.fields = std::move(read);
  return {};
}

std::string AddImagingLine() { return PutLine(false); }

std::string UpdateImagingLine() { return PutLine(true); }

std::string DeleteImagingLine() {
  ImagingPanelState& s = ImagingPanel();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ImagingValidIndex(s.lines, s.line)) return kChooseLine;
    std::vector<std::string> lines = s.lines;
    lines.erase(lines.begin() + s.line);
    if (TakeLines(s, std::move(lines))) {
      s.line = -1;
      return {};
    }
  }
  return NotWritten();
}

std::string MoveImagingLine(int by) {
  ImagingPanelState& s = ImagingPanel();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ImagingValidIndex(s.lines, s.line)) return kChooseLine;
    const int to = s.line + by;
    if (!ImagingValidIndex(s.lines, to)) return by < 0 ? "The first line cannot move up" : "The last line cannot move down";
    std::vector<std::string> lines = s.lines;
    std::swap(lines[s.line], lines[to]);
    if (TakeLines(s, std::move(lines))) {
      s.line = to;
      return {};
    }
  }
  return NotWritten();
}

std::string SaveImagingScript(const std::string& name) {
  const std::string override_folder = ImagingOverrideFolder();
  if (override_folder.empty()) return RefuseWith("No Override Folder", kNoImagingOverride);
  if (name.empty()) return "Type a name for the script";
  if (std::optional<ImagingBox> box = ScriptNameRefusal(name)) return RefuseWith(*box);
  const std::string file = ImagingScriptFileName(name);
  const size_t before = ListImagingNames(fs::Resolve(override_folder + "WIM\\Scripts"), ".scr").size();
  ImagingPanelState& s = ImagingPanel();
  size_t after = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::vector<std::string> lines = s.lines;
    if (!SaveScriptFileAs(override_folder, file, lines)) {
      WriteLogF(0, "Can not write %s\n", file.c_str());
      return NotWritten();
    }
    // The saved file is the chosen script from now on, so later edits go to it.
    RefillImagingLists(s);
    const int saved = ImagingIndexOf(s.scripts, ListedName(file));
    if (saved >= 0) {
      s.script = saved;
      s.lines = lines;
      if (!ImagingValidIndex(s.lines, s.line)) s.line = -1;
    }
    after = s.scripts.size();
  }
  if (after != before) GetProfileHooks().publish_option_list(OptionList::kImageScripts);
  return {};
}

std::string BrowseImagingSource(const std::string& path) {
  std::optional<std::string> client = ClientSidePath(ImagingOverrideFolder(), path);
  if (!client) return RefuseWith(kOutsideOfScope);
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.fields.source = *client;
  return {};
}
