// The "Chromebook Configuration" panel: the [CHROMEBOOK] settings form, the server's start,
// stop, clear and update buttons, its status line, the slot list with the actions on the
// selected device, and the edit window while one is open.
#pragma once

#include <string>
#include <vector>

#include "console/panels.h"

// The panel's JSON: its fields, `status` (the status line) and `list` (the slot list, header
// first).
std::string ChromebookPanelJson();
// Runs a command of the panel; "" or the error (a refusal gives the text of its box).
std::string RunChromebookPanelCommand(const std::string& command, const PanelArgs& args);

// The slot list as table cells: the columns the header names, one row per line after it;
// `row_keys` gets each row's slot number.
std::vector<std::vector<std::string>> SlotListRows(const std::vector<std::string>& list,
                                                   std::vector<std::string>& columns,
                                                   std::vector<std::string>& row_keys);

void RegisterChromebookPanel();
