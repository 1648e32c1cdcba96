// The Imaging panel's model view: choosing, adding, renaming and deleting model files, and
// their forced drivers. Every change is written to the model file at once.
#include <cstdio>
#include <optional>

#include "foundation/log.h"
#include "imaging/forced_drivers.h"
#include "imaging/imaging_panel_commands.h"
#include "imaging/imaging_panel_state.h"
#include "platform/console.h"
#include "platform/fs.h"

namespace {

// Titles and texts of the model view's boxes and questions.
constexpr const char* kNoOverrideTitle = "No Override Folder";
constexpr const char* kDuplicateTitle = "Duplicate Models Not Allowed";
constexpr const char* kDuplicateText = "The model you entered is already in the list!";
constexpr const char* kRenameTitle = "Model Name Changed";
constexpr const char* kRenameText =
    "You have changed the model name of the selected model.  Do you want to apply this change?  This will delete "
    "the old model file and save a new file under the current model name.";
constexpr const char* kDeleteText = "Are you sure you want to permanently delete this model file?";
constexpr const char* kNotSavedTitle = "Model Not Saved";
constexpr const char* kChooseModel = "Choose a model of the list first";

// Serves both paths: AppendDriver returns this box unshown, and NotSaved shows it through
// RefuseWith.
ImagingBox NotSavedBox(const std::string& path) {
  return ImagingBox{kNotSavedTitle, "The model file " + path + " could not be written; it is left as it was."};
}

std::string NotSaved(const std::string& path) { return RefuseWith(NotSavedBox(path)); }

// The model chosen now: its position and name.
struct Chosen {
  // The members are copied under the lock, so the checks and file writes that follow run without
  // holding it. With no valid model chosen, index stays -1 and model stays "".
  int index = -1;
  std::string model;
  std::string name;  // the "Model" field
  ModelFile values;
};

Chosen Snapshot() {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  Chosen c;
  c.name = s.name;
  c.values = s.values;
  if (ImagingValidIndex(s.models, s.model)) {
    c.index = s.model;
    c.model = s.models[s.model];
  }
  return c;
}

// The listed model whose name is `name` ignoring case.
std::optional<std::string> ListedModel(const std::string& name) {
  // Returns the listed spelling, so Rename can tell the chosen model itself apart from a different
  // model that matches ignoring case.
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  const int found = ImagingIndexOf(s.models, name);
  if (found < 0) return std::nullopt;
  return s.models[found];
}

// The lists read again with `model` chosen (its file as the panel holds it).
void ChooseAfterWrite(const std::string& model) {
  // Refills the lists, then chooses the model again by name, because its old position may now
  // point elsewhere. The name field is set to the model, so the next update does not see a rename.
  // The driver choice is cleared.
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  RefillImagingLists(s);
  s.model = ImagingIndexOf(s.models, model);
  s.name = model;
  s.driver = -1;
}

// The model's file renamed to `name` when only the case of its letters changes: the old
// file is the new one's path ignoring case, so it is rewritten and then given its new name.
bool RenameCaseOnly(const std::string& override_folder, const std::string& model, const std::string& name,
                    const ModelFile& values) {
  // Saving under the new name could write the same file as the old name and then delete it.
  // Instead the old file is rewritten first. Example: ".../WIM/Models/Optiplex.txt" then becomes
  // ".../WIM/Models/OPTIPLEX.txt". The folder is cut at the last '/' of the resolved path.
  if (!SaveModelFile(override_folder, model, values)) return false;
  const std::string old_path = fs::Resolve(ModelFilePath(override_folder, model));
  const std::string folder = old_path.substr(0, old_path.find_last_of('/') + 1);
  return std::rename(old_path.c_str(), (folder + name + ".txt").c_str()) == 0;
}

// Writes the model under its new name first; the old file goes only once that succeeded.
std::string Rename(const std::string& override_folder, const Chosen& c) {
  // Checks run in this order: the name, a different listed model with this name, then the values.
  // If the old file cannot be removed, that is only logged; the rename still succeeds and the new
  // name is chosen.
  if (std::optional<ImagingBox> box = ModelNameRefusal(c.name)) return RefuseWith(*box);
  const std::optional<std::string> listed = ListedModel(c.name);
  if (listed && !fs::EqualsIgnoreCase(*listed, c.model)) return RefuseWith(kDuplicateTitle, kDuplicateText);
  if (std::optional<ImagingBox> box = ModelFileRefusal(c.values)) return RefuseWith(*box);
  if (fs::EqualsIgnoreCase(c.name, c.model)) {
    if (!RenameCaseOnly(override_folder, c.model, c.name, c.values)) {
      return NotSaved(ModelFilePath(override_folder, c.name));
    }
  } else {
    if (!SaveModelFile(override_folder, c.name, c.values)) return NotSaved(ModelFilePath(override_folder, c.name));
    const std::string old_path = ModelFilePath(override_folder, c.model);
    if (std::remove(fs::Resolve(old_path).c_str()) != 0) WriteLogF(0, "Can not delete %s\n", old_path.c_str());
  }
  ChooseAfterWrite(c.name);
  return {};
}

// Appends a forced driver to the chosen model and saves it: nullopt, or the box refusing it
// (not shown).
std::optional<ImagingBox> AppendDriver(const std::string& driver) {
  // The driver is checked before the lock is taken. The saved file is all of s.values with the
  // driver appended, including unsaved edits to image, OS, firmware or script. Only the panel's
  // driver list is updated, and only after the write succeeds.
  if (std::optional<ImagingBox> box = ImagingValueRefusal(driver, true)) return box;
  const std::string override_folder = ImagingOverrideFolder();
  ImagingPanelState& s = ImagingPanel();
  std::string model;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!ImagingValidIndex(s.models, s.model)) return ImagingBox{kSelectionError, kNoSystemSelected};
    model = s.models[s.model];
    ModelFile next = s.values;
    next.drivers.push_back(driver);
    if (SaveModelFile(override_folder, model, next)) {
      s.values.drivers = next.drivers;
      return std::nullopt;
    }
  }
  return NotSavedBox(ModelFilePath(override_folder, model));
}

}  // namespace

std::string ChooseImagingModel(int index) {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Holds the lock while the chosen model's file is loaded into the panel.
  if (!LoadImagingModel(s, index)) return "The model file could not be read";
  return {};
}

std::string AddImagingModel() {
  const std::string override_folder = ImagingOverrideFolder();
  // Refusals are checked in this order: no override folder, a bad name, a duplicate ignoring case,
  // then values that cannot be stored. None of them writes a file.
  if (override_folder.empty()) return RefuseWith(kNoOverrideTitle, kNoImagingOverride);
  const Chosen c = Snapshot();
  if (std::optional<ImagingBox> box = ModelNameRefusal(c.name)) return RefuseWith(*box);
  if (ListedModel(c.name)) return RefuseWith(kDuplicateTitle, kDuplicateText);
  if (std::optional<ImagingBox> box = ModelFileRefusal(c.values)) return RefuseWith(*box);
  if (!SaveModelFile(override_folder, c.name, c.values)) {
    WriteLogF(0, "Could not add %s\n", c.name.c_str());
    return NotSaved(ModelFilePath(override_folder, c.name));
  }
  ChooseAfterWrite(c.name);
  return {};
}

std::string UpdateImagingModel() {
  const std::string override_folder = ImagingOverrideFolder();
  if (override_folder.empty()) return RefuseWith(kNoOverrideTitle, kNoImagingOverride);
  Chosen c = Snapshot();
  if (c.index < 0) return kChooseModel;
  // The comparison is case-sensitive, so a change of case alone also asks the question and then
  // goes through RenameCaseOnly.
  if (c.name != c.model) {
    // Any answer other than Yes returns "" without writing, and the edited name stays in the
    // field.
    if (GetConsole().Ask(kRenameTitle, kRenameText, Buttons::kYesNo, Answer::kNo) != Answer::kYes) return {};
    // The panel may have changed while the question was open: its values as they are now.
    c = Snapshot();
    if (c.index < 0) return kChooseModel;
    if (c.name != c.model) return Rename(override_folder, c);
  }
  if (std::optional<ImagingBox> box = ModelFileRefusal(c.values)) return RefuseWith(*box);
  if (!SaveModelFile(override_folder, c.model, c.values)) return NotSaved(ModelFilePath(override_folder, c.model));
  return {};
}

std::string DeleteImagingModel() {
  const std::string override_folder = ImagingOverrideFolder();
  if (override_folder.empty()) return RefuseWith(kNoOverrideTitle, kNoImagingOverride);
  const Chosen c = Snapshot();
  if (c.index < 0) return kChooseModel;
  const std::string path = ModelFilePath(override_folder, c.model);
  // The question's title is the file's path. A file that is already gone counts as deleted.
  if (GetConsole().Ask(path, kDeleteText, Buttons::kYesNo, Answer::kNo) != Answer::kYes) return {};
  const std::string file = fs::Resolve(path);
  if (fs::Exists(file) && std::remove(file.c_str()) != 0) {
    return RefuseWith("Model Not Deleted", "The model file " + path + " could not be deleted.");
  }
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The lists are refilled with nothing chosen. s.values and s.name are left as they were.
  RefillImagingLists(s);
  s.model = -1;
  s.driver = -1;
  return {};
}

std::string AddImagingDriver(const std::string& path) {
  // This early check only refuses when no model is chosen. AppendDriver checks the choice again
  // under the lock before saving.
  if (Snapshot().index < 0) return RefuseWith(kSelectionError, kNoSystemSelected);
  std::optional<std::string> client = ClientSidePath(ImagingOverrideFolder(), path);
  if (!client) return RefuseWith(kOutsideOfScope);
  if (std::optional<ImagingBox> box = AppendDriver(*client)) return RefuseWith(*box);
  return {};
}

std::string RemoveImagingDriver() {
  const std::string override_folder = ImagingOverrideFolder();
  ImagingPanelState& s = ImagingPanel();
  std::string model;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Both a model and one of its drivers must be chosen. The driver is erased from a copy, and
    // the panel changes only when the file is saved.
    if (!ImagingValidIndex(s.models, s.model) || !ImagingValidIndex(s.values.drivers, s.driver)) {
      return "Choose a model and one of its drivers first";
    }
    model = s.models[s.model];
    ModelFile next = s.values;
    next.drivers.erase(next.drivers.begin() + s.driver);
    if (SaveModelFile(override_folder, model, next)) {
      s.values.drivers = next.drivers;
      s.driver = -1;
      return {};
    }
  }
  return NotSaved(ModelFilePath(override_folder, model));
}

// Unlike AddImagingDriver, no client-side conversion or scope check happens here: the INF path is
// stored exactly as given.
std::optional<ImagingBox> ForceImagingDriver(const std::string& inf_path) { return AppendDriver(inf_path); }
