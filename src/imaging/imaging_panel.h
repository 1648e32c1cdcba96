// The "Imaging Configuration" panel: the model view (models, their image, OS, firmware,
// script and forced drivers; the script editor) and the update view (update lists and their
// downloads). A model free of any toolkit; the console draws its fields.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/panel_model.h"
#include "imaging/imaging_files.h"
#include "platform/service.h"

constexpr const char* kImagingPanelName = "Imaging Configuration";

std::vector<PanelField> ImagingPanelFields();
// The panel's commands: model_select, model_add, model_update, model_delete, driver_add,
// driver_remove, script_select, line_add, line_update, line_select, line_delete, line_up,
// line_down, script_save, updates_select, updates_run, the view switches windows_config and
// windows_updates, and "set"/"run" of the console's field renderer. "" or the refusal's text:
// a refusal the panel has a box for shows it (GetConsole().Notify) and changes no file.
std::string RunImagingPanelCommand(const std::string& command, const std::map<std::string, std::string>& args);

// Fills the lists from the override folder (the panel's creation, and its selection). The
// first filling chooses the first model and script; later ones keep the chosen entries and
// the operator's edits.
void RefreshImagingPanel();
// The update downloads, for the services stopped at exit.
Service& ImagingPanelJobs();
// Whether a download of the update view runs.
bool ImagingUpdatesRunning();

// COPY_LARGE of the driver panel (the forced-driver hook): an INF path of the driver
// repository ("WIM\Drivers\...") appended as it is given to the chosen model's forced
// drivers, and the model saved. nullopt or the refusal's box (the caller shows it).
std::optional<ImagingBox> AddImagingForcedDriver(const std::string& inf_path);
