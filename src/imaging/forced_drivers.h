// Forced drivers of the Imaging panel's selected system: COPY_LARGE of the driver panel
// hands an INF path to it. Until the Imaging panel fills the hook, no system is selected.
#pragma once

#include <functional>
#include <string>

// "" when the path was added, else the text of the refusal box (titled "Selection Error").
using ForcedDriverHook = std::function<std::string(const std::string& inf_path)>;
void SetForcedDriverHook(ForcedDriverHook hook);
std::string AddForcedDriver(const std::string& inf_path);
