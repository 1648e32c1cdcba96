// The "Device Driver Configuration" panel: the source folders, import and reindex, the
// summary, the inject boxes, the device lookup with its list and status line, and the
// forced-driver button. A model free of any toolkit; the console draws its fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/panel_model.h"
#include "platform/service.h"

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

// Start-up's load of the index runs (true) or has ended (false): meanwhile import and
// reindex are refused with "The driver database is still loading".
void SetDriverDatabaseLoading(bool loading);
// The panel's import, reindex and catalogue jobs, for the services stopped at exit: the
// stop refuses new jobs and asks the running ones to end; the join waits for them.
Service& DriverPanelJobs();
