// Forced drivers of the Imaging panel's selected system: COPY_LARGE of the driver panel
// hands an INF path to it. Until the Imaging panel fills the hook, no system is selected.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "imaging/imaging_files.h"

// The box of a forced-driver command while no system is selected in the Imaging panel.
inline constexpr const char* kSelectionError = "Selection Error";
inline constexpr const char* kNoSystemSelected = "No System currently selected in Imaging window.";

// nullopt when the path was added, else the box refusing it (its own title and text).
using ForcedDriverHook = std::function<std::optional<ImagingBox>(const std::string& inf_path)>;
void SetForcedDriverHook(ForcedDriverHook hook);
std::optional<ImagingBox> AddForcedDriver(const std::string& inf_path);
