// The "Device Driver Configuration" panel: the source folders, import and reindex, the
// summary, the inject boxes, the device lookup with its list and status line, and the
// forced-driver button. A model free of any toolkit; the console draws its fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/panel_model.h"

constexpr const char* kDriverPanelName = "Device Driver Configuration";

std::vector<PanelField> DriverPanelFields();
// "set" (key, value) and "run" (button, argument); "" or the error to show.
std::string RunDriverPanelCommand(const std::string& command, const std::map<std::string, std::string>& args);

// The device list and status line after a client's lookup, and the key shown in the search
// field while a client's devices are looked up.
void ShowDriverLookup(const std::vector<std::string>& lines, const std::string& status);
void ShowDriverSearchKey(const std::string& key);

// Start-up: the architecture and OS choices back to their first entries.
void FillDriverPanelLists();
// Whether an import, a reindex (its question included) or a catalogue search of the panel runs.
bool DriverPanelWorking();
