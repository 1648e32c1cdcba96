// The list view while it is open: the expected systems of the loaded CSV and what clients
// report about them, its settings, and the operator's commands. One lock guards it; it is
// never held across file access or a box. A version number moves with every change.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "monitor/listview_settings.h"
#include "monitor/listview_types.h"

struct ListViewState {
  uint64_t version = 0;
  ListViewSettings settings;
  ListViewTable table;
  std::string load_error;  // why the CSV of the settings was not loaded; "" when it was
};

// A copy of the list view as it stands.
ListViewState CurrentListView();
// Waits up to `timeout_ms` for a version other than `seen`; returns the current version.
uint64_t WaitForListViewChange(uint64_t seen, int timeout_ms);

// A page holds the list view open / lets it go. Opening a closed list view reads
// ListView.ini and its CSV anew.
void ListViewPageOpened();
void ListViewPageClosed();
// Reads ListView.ini and its CSV again, replacing the lists.
void ReloadListView();

// HB_LISTVIEW_UPDATE: applies a client's record (generic-buffer key, settings-form text)
// and hands out the command waiting for it once. "No Commands" when none waits, when the
// list view is closed, or for a record without [SYSTEM] (which changes nothing).
std::string ListViewUpdate(const std::string& key, const std::string& record);

// The operator's commands: "start", "stop" (system, disk: indexes; none = all), "audit",
// "configure" (csv, profile, columns "caption,code,width;..."), "remote" (system).
// "" on success, else the error to show; a refused command changes nothing.
std::string RunListViewCommand(const std::string& command, const std::map<std::string, std::string>& args);

// The CSV files of the config folder and the client profiles of the override folder's PXE
// folder (names without ".pxe"), for the configuration window.
std::vector<std::string> ListViewCsvFiles();
std::vector<std::string> ListViewProfiles();
