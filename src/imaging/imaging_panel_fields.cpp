// The Imaging panel's fields: the view buttons, then the model view (models, their values,
// forced drivers and the script editor) or the update view (lists and their categories).
#include "imaging/imaging_panel.h"
#include "imaging/imaging_panel_state.h"
#include "imaging/update_list.h"

namespace {

// Group names under which the console arranges the panel's fields.
constexpr const char* kViewGroup = "View";
constexpr const char* kModelGroup = "Model Configuration";
constexpr const char* kDriverGroup = "Forced Drivers";
constexpr const char* kScriptGroup = "Imaging Script";
constexpr const char* kUpdateGroup = "Windows Updates";
// Shared by the forced-driver table and, in the update view, by the categories table.
constexpr const char* kDriverListTip = "Contains a list of all additional drivers to apply to your image.";

// A choice field's value is the position of `value` in `choices`, as text. The "set" command reads
// it back through ChoiceText, so positions round-trip between the renderer and the panel. Example:
// choices {"A","B"} with value "B" give "1".
PanelField Choice(const std::string& key, const std::string& label, const std::string& group,
                  const std::vector<std::string>& choices, const std::string& value, const std::string& tooltip = {}) {
  PanelField f = MakePanelField(key, label, group, FieldKind::kChoice, std::to_string(ImagingIndexOf(choices, value)),
                                tooltip);
  f.choices = choices;
  return f;
}

// Builds the model table, the name field, the four choices and the add/update/delete buttons, then
// the forced-driver table of the values being edited.
void AddModelFields(const ImagingPanelState& s, std::vector<PanelField>& fields) {
  fields.push_back(MakeListTable("MODELS", "Models", kModelGroup, "Model", s.models, s.model,
                                 "Contains list of all Image Configuration Files by Model."));
  // The name field is s.name, which can differ from the chosen model. UpdateImagingModel treats
  // that difference as a rename.
  fields.push_back(MakePanelField("MODEL", "Model", kModelGroup, FieldKind::kText, s.name,
                                  "Edit field for model entry.  The model is used as the configuration filename."));
  fields.push_back(Choice("IMAGE", "Image", kModelGroup, ImageChoices(s), s.values.image,
                          "List of available image (WIM) files."));
  fields.push_back(Choice("OS", "OS", kModelGroup, OsChoicesOf(s), s.values.os,
                          "Description of the OS contained in the image (WIM) to be applied."));
  fields.push_back(Choice("BIOS", "BIOS", kModelGroup, BiosChoicesOf(s), s.values.bios,
                          "BIOS Type of the system identified by the model."));
  fields.push_back(Choice("MODEL_SCRIPT", "Script", kModelGroup, ModelScriptChoices(s), s.values.script));
  fields.push_back(
      MakePanelButton("MODEL_ADD", "Add Model", kModelGroup, "Adds a new model into the configuration file list."));
  fields.push_back(
      MakePanelButton("MODEL_UPDATE", "Update Model", kModelGroup, "Updates the selected model configuration file."));
  fields.push_back(
      MakePanelButton("MODEL_DELETE", "Delete Model", kModelGroup, "Removes the selected model configuration file."));

  // The rows are the drivers of s.values, and the selected row is s.driver. The "set" of DRIVERS
  // writes that selection.
  fields.push_back(MakeListTable("DRIVERS", "Driver List", kDriverGroup, "Manual Driver Installation", s.values.drivers,
                                 s.driver, kDriverListTip));
  PanelField add =
      MakePanelButton("DRIVER_ADD", "Add Driver...", kDriverGroup,
                      "Forces the selected driver to be Added from the Driver Database list after a query.");
  // The operator's answer reaches AddImagingDriver as the path. That function keeps it only when
  // it lies inside the override folder, then stores its client-side form.
  add.prompt = "INF file to force (its path on the server, in WIM/Drivers of the override folder)";
  fields.push_back(add);
  fields.push_back(
      MakePanelButton("DRIVER_REMOVE", "Remove Driver", kDriverGroup,
                      "Removes the selected driver from being installed.  It may be installed automatically anyway."));
}

// The script name choice lists s.scripts as they are, with no "None" entry as in the model's
// script choice. Its value is "" when no valid script is chosen.
void AddScriptFields(const ImagingPanelState& s, std::vector<PanelField>& fields) {
  fields.push_back(Choice("SCRIPT_NAME", "Script Name", kScriptGroup, s.scripts,
                          ImagingValidIndex(s.scripts, s.script) ? s.scripts[s.script] : ""));
  PanelField save = MakePanelButton("SAVE", "Save Script As...", kScriptGroup, {});
  save.prompt = "Script file name (saved in WIM/Scripts)";
  fields.push_back(save);

  const std::string& command = s.fields.command;
  // A destination field appears only for the copy commands and NEW_SHORTCUT. For a shortcut it is
  // labelled "Name", because ScriptLine.dest holds the shortcut's name there. Location appears
  // only for NEW_SHORTCUT.
  const bool copy = IsCopyCommand(command);
  const bool shortcut = command == "NEW_SHORTCUT";
  fields.push_back(Choice("COMMAND", "Command", kScriptGroup, ScriptCommands(), command,
                          "List of available scripting commands."));
  fields.push_back(MakePanelField("SOURCE", "Source", kScriptGroup, FieldKind::kText, s.fields.source,
                                  "Edit field for the source path, filename or executable."));
  PanelField browse = MakePanelButton("BROWSE", "Browse...", kScriptGroup, {});
  browse.prompt = "A file or folder on the server, in the override folder";
  fields.push_back(browse);
  if (copy || shortcut) {
    fields.push_back(MakePanelField("DEST", shortcut ? "Name" : "Dest", kScriptGroup, FieldKind::kText, s.fields.dest,
                                    "Edit field for the destination path or filename for your copy."));
  }
  if (shortcut) fields.push_back(Choice("LOCATION", "Location", kScriptGroup, ShortcutLocations(), s.fields.location));

  fields.push_back(MakeListTable("LINES", "Script", kScriptGroup, "Script Line", s.lines, s.line,
                                 "Contains a list of all lines in your imaging script.", true));
  const bool chosen = ImagingValidIndex(s.lines, s.line);
  fields.push_back(MakePanelButton("LINE_ADD", "Add Line", kScriptGroup,
                                   "Adds a new script line or driver file depending on which tab you are on."));
  fields.push_back(
      MakePanelButton("LINE_UPDATE", "Update Line", kScriptGroup, "Updates the contents of the selected script line."));
  fields.push_back(MakePanelButton("LINE_DELETE", "Delete Line", kScriptGroup,
                                   "Removes the selected script line or driver depending on which tab you are on."));
  fields.push_back(MakePanelButton("LINE_UP", "Up", kScriptGroup, "Moves the selected entry up one line in the script.",
                                   !chosen || s.line > 0));
  fields.push_back(MakePanelButton("LINE_DOWN", "Down", kScriptGroup,
                                   "Moves the selected entry down one line in the script.",
                                   !chosen || static_cast<size_t>(s.line) + 1 < s.lines.size()));
}

// The update view: the list choice, the categories of that list, a read-only download status and
// the download button.
void AddUpdateFields(const ImagingPanelState& s, std::vector<PanelField>& fields) {
  fields.push_back(Choice("UPDATE_LIST", "Operating System", kUpdateGroup, s.update_lists,
                          ImagingValidIndex(s.update_lists, s.update_list) ? s.update_lists[s.update_list] : ""));
  // The forced-driver list of the model view, showing the categories here: its tip stays.
  PanelField categories = MakeListTable("CATEGORIES", "Update Categories", kUpdateGroup, CategoryHeading(),
                                        s.category_lines, -1, kDriverListTip, true);
  categories.row_keys.clear();
  fields.push_back(categories);
  // The status is s.download_status, shown disabled so the operator cannot edit it.
  PanelField status = MakePanelField("STATUS", "Status", kUpdateGroup, FieldKind::kText, s.download_status);
  status.enabled = false;
  fields.push_back(status);
  fields.push_back(
      MakePanelButton("UPDATES_RUN", "Download Updates", kUpdateGroup,
                      "Downloads the packages of the chosen list that are not downloaded yet, for scripted "
                      "post-imaging installation."));
}

}  // namespace

// The fields are built under the panel's lock after the first filling. Each view button is enabled
// only while the other view is shown.
std::vector<PanelField> ImagingPanelFields() {
  ImagingPanelState& s = ImagingPanel();
  std::lock_guard<std::mutex> lock(s.mutex);
  FillImagingPanelOnce(s);
  const bool models = s.view == ImagingView::kModels;
  std::vector<PanelField> fields;
  fields.push_back(MakePanelButton("WINDOWS_CONFIG", "Model Configuration", kViewGroup,
                                   "Allows for configuration of model files for specific imaging behavior.", !models));
  fields.push_back(MakePanelButton(
      "WINDOWS_UPDATES", "Windows Updates", kViewGroup,
      "Provides the ability to download Windows Updates for scripted post-imaging installation.", models));
  // The notice is added when there is no override folder, but the fields of the chosen view are
  // still built after it.
  if (ImagingOverrideFolder().empty()) {
    fields.push_back(MakePanelField("NO_OVERRIDE", "No override folder", kViewGroup, FieldKind::kNotice,
                                    kNoImagingOverride));
  }
  if (models) {
    AddModelFields(s, fields);
    AddScriptFields(s, fields);
  } else {
    AddUpdateFields(s, fields);
  }
  return fields;
}
