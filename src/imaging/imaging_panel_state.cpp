// The Imaging panel's state: the lists read from the override folder, the chosen model,
// script and update list loaded into it, and the refusal boxes.
#include "imaging/imaging_panel.h"
#include "imaging/imaging_panel_state.h"
#include "imaging/update_list.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"

// Returned by the commands that need a folder to list or write in (saving a script, downloading
// updates) when ImagingOverrideFolder() gives "".
const char* const kNoImagingOverride =
    "There is no override folder (MERVO_override beside the server folder): no models, scripts or update lists "
    "can be listed, loaded or saved.";

// The refusal used when ClientSidePath finds no client-side form for a chosen path, both for a
// copy line's source and for a browsed source.
const ImagingBox kOutsideOfScope{
    "File/Folder Outside of Scope",
    "The File/Folder specified must be in the MervoOverride folder on your server in order to be used."};

namespace {

// With no override folder every list comes back empty without touching the file system; `folder`
// is appended with no separator added between the two.
std::vector<std::string> Names(const std::string& override_folder, const char* folder, const char* extension) {
  if (override_folder.empty()) return {};
  return ListImagingNames(fs::Resolve(override_folder + folder), extension);
}

// The name that was chosen before a new reading of `names`, found again; -1 when it is gone.
int Rechosen(const std::vector<std::string>& before, int chosen, const std::vector<std::string>& names) {
  // The old name is found through ImagingIndexOf, so a file whose name changed only in case stays
  // chosen. For example, before {"A","B"} with 1 chosen and names {"B","C"} gives 0.
  if (!ImagingValidIndex(before, chosen)) return -1;
  return ImagingIndexOf(names, before[chosen]);
}

}  // namespace

ImagingPanelState& ImagingPanel() {
  // A function-local static is initialised once, even when the first calls race, and the object is
  // never deleted.
  static ImagingPanelState* state = new ImagingPanelState;
  return *state;
}

void ImagingPanelChanged() { GetConsole().PanelChanged(kImagingPanelName); }

std::string ImagingOverrideFolder() { return State().override_folder; }

std::string RefuseWith(const std::string& title, const std::string& text) {
  GetConsole().Notify(title, text);
  return text;
}

std::string RefuseWith(const ImagingBox& box) { return RefuseWith(box.title, box.text); }

// The exact pass runs first so that an exact match wins over a case-blind one: names
// {"dell","Dell"} with name "Dell" gives 1, not 0.
int ImagingIndexOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (fs::EqualsIgnoreCase(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// An index out of range clears the choice and still counts as success, keeping the "Model" field
// and values as they were. A failed read returns before any field changes. The driver choice is
// reset because it pointed into the previous model's drivers.
bool LoadImagingModel(ImagingPanelState& s, int index) {
  if (!ImagingValidIndex(s.models, index)) {
    s.model = -1;
    s.driver = -1;
    return true;
  }
  std::optional<ModelFile> file = LoadModelFile(ImagingOverrideFolder(), s.models[index]);
  if (!file) return false;
  s.model = index;
  s.name = s.models[index];
  s.values = std::move(*file);
  s.driver = -1;
  return true;
}

// As with models, -1 is a success that empties the lines. A file that cannot be read keeps the
// previous script and its lines.
bool LoadImagingScript(ImagingPanelState& s, int index) {
  if (!ImagingValidIndex(s.scripts, index)) {
    s.script = -1;
    s.lines.clear();
    s.line = -1;
    return true;
  }
  std::optional<std::vector<std::string>> lines = LoadScriptFile(ImagingOverrideFolder(), s.scripts[index]);
  if (!lines) return false;
  s.script = index;
  s.lines = std::move(*lines);
  s.line = -1;
  return true;
}

// The lines and status are cleared first, so a list that cannot be read shows no lines, and the
// caller is not told of the failure.
void LoadImagingUpdateList(ImagingPanelState& s, int index) {
  s.category_lines.clear();
  s.download_status.clear();
  s.update_list = ImagingValidIndex(s.update_lists, index) ? index : -1;
  if (s.update_list < 0) return;
  const std::optional<UpdateListRead> read = ReadUpdateList(ImagingOverrideFolder(), s.update_lists[s.update_list]);
  if (!read) return;
  for (const CategoryCount& count : read->counts) s.category_lines.push_back(CategoryLine(count));
}

void RefillImagingLists(ImagingPanelState& s) {
  const std::string override_folder = ImagingOverrideFolder();
  // Copies of the old lists, so that the chosen positions can be found again by name once the
  // lists are replaced.
  const std::vector<std::string> models = s.models, scripts = s.scripts, lists = s.update_lists;
  s.images = Names(override_folder, "WIM\\Images", ".WIM");
  s.models = Names(override_folder, "WIM\\Models", ".txt");
  s.scripts = Names(override_folder, "WIM\\Scripts", ".scr");
  s.update_lists = Names(override_folder, "WIM\\Updates", ".ul");
  // The lists are read before this branch, so index 0 below names the first file of the new
  // reading. The reset takes ScriptCommands() and ShortcutLocations() to be non-empty.
  if (!s.filled || s.filled_for != override_folder) {
    s.filled = true;
    s.filled_for = override_folder;
    s.view = ImagingView::kModels;
    s.name.clear();
    s.values = ModelFile{};
    s.fields = ScriptLine{ScriptCommands().front(), "", "", ShortcutLocations().front()};
    LoadImagingUpdateList(s, -1);
    LoadImagingScript(s, s.scripts.empty() ? -1 : 0);
    LoadImagingModel(s, s.models.empty() ? -1 : 0);
    return;
  }
  // The operator's edits stay; only the positions follow the new lists.
  s.model = Rechosen(models, s.model, s.models);
  // The driver index is kept while the same model stays chosen, even when that model has moved in
  // the list.
  if (s.model < 0) s.driver = -1;
  const int script = Rechosen(scripts, s.script, s.scripts);
  // A script that is gone empties the lines. One still listed keeps its lines in memory and is not
  // read again.
  if (script < 0) {
    LoadImagingScript(s, -1);
  } else {
    s.script = script;
  }
  const int list = Rechosen(lists, s.update_list, s.update_lists);
  // A list is read again only when its position changes, for example from 2 to 1. That read also
  // clears the download status. A list left at the same position keeps its lines.
  if (list != s.update_list) LoadImagingUpdateList(s, list);
}

void FillImagingPanelOnce(ImagingPanelState& s) {
  // This is the same test that sends RefillImagingLists into its reset branch, so later calls do
  // nothing until the override folder changes.
  if (!s.filled || s.filled_for != ImagingOverrideFolder()) RefillImagingLists(s);
}

std::vector<std::string> ChoicesShowing(std::vector<std::string> names, const std::string& value) {
  // Since `names` is a copy, the caller's list is untouched. The test goes through ImagingIndexOf,
  // so a value differing only in case is not added twice.
  if (!value.empty() && ImagingIndexOf(names, value) < 0) names.push_back(value);
  return names;
}

std::vector<std::string> ImageChoices(const ImagingPanelState& s) { return ChoicesShowing(s.images, s.values.image); }
std::vector<std::string> OsChoicesOf(const ImagingPanelState& s) { return ChoicesShowing(ImagingOsChoices(), s.values.os); }
std::vector<std::string> BiosChoicesOf(const ImagingPanelState& s) {
  return ChoicesShowing(ImagingBiosChoices(), s.values.bios);
}

std::vector<std::string> ModelScriptChoices(const ImagingPanelState& s) {
  // A model whose script is "None" matches this entry and adds nothing after it.
  std::vector<std::string> choices{"None"};
  choices.insert(choices.end(), s.scripts.begin(), s.scripts.end());
  return ChoicesShowing(std::move(choices), s.values.script);
}

void RefreshImagingPanel() {
  {
    ImagingPanelState& s = ImagingPanel();
    std::lock_guard<std::mutex> lock(s.mutex);
    RefillImagingLists(s);
  }
  // The panel is told of the change only after the lock is released, so the mutex is never held
  // across the console call.
  ImagingPanelChanged();
}
