// The list view in the console: its model "listview" (one JSON object), its commands and
// its live stream "/api/listview/events", and the client link's HB_LISTVIEW_UPDATE.
#pragma once

#include <string>

#include "monitor/listview.h"

// The model's JSON: settings, choices of the configuration window, status line, header,
// and each system with its cells and disks; `version` the list view's version.
std::string ListViewJson(const ListViewState& view);

// Registers the panel, the live source and the client-link service.
void RegisterListViewPanel();
