// The Imaging panel's operations, one file per view: each returns "" or the text of the
// refusal (shown in its box where the panel has one). Private to the panel's files.
#pragma once

#include <optional>
#include <string>

#include "imaging/imaging_files.h"

// Model view (imaging_panel_models.cpp). Add and update take the name field and choices as
// they stand.
std::string ChooseImagingModel(int index);
std::string AddImagingModel();
std::string UpdateImagingModel();
std::string DeleteImagingModel();
// A file on the server, stored in its client-side form.
std::string AddImagingDriver(const std::string& path);
std::string RemoveImagingDriver();
// COPY_LARGE of the driver panel: an INF path of the driver repository ("WIM\Drivers\...")
// for the chosen model, stored as given; the refusal's box, not shown (the driver panel
// shows it).
std::optional<ImagingBox> ForceImagingDriver(const std::string& inf_path);

// Script editing (imaging_panel_script.cpp).
std::string ChooseImagingScript(int index);
std::string ChooseImagingLine(int index);
std::string AddImagingLine();
std::string UpdateImagingLine();
std::string DeleteImagingLine();
// `by` -1 up, +1 down.
std::string MoveImagingLine(int by);
std::string SaveImagingScript(const std::string& name);
// A file or folder on the server into the source field, in its client-side form.
std::string BrowseImagingSource(const std::string& path);

// Update view (imaging_panel_updates.cpp).
std::string ChooseImagingUpdateList(int index);
std::string RunImagingUpdates();
