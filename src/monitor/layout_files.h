// Where the monitor keeps its layouts: the mode's Layouts folder with its "*.cfg" files and
// "layout.ini" (window placement and the current layout's name). Names given by the operator
// are confined to the folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "monitor/layout.h"

// "Layouts" in PXE mode (0), "Layouts\Chromebook" in Chromebook mode (1).
std::string LayoutFolder(int mode);

// The file of a layout name in the mode's folder (".cfg" added when the name has neither
// ".cfg" nor ".CFG"); nothing for an empty name or one that would leave the folder.
std::optional<std::string> LayoutFilePath(int mode, const std::string& name);
// The ".cfg" files of the mode's folder, sorted ignoring case.
std::vector<std::string> ListLayouts(int mode);

// Reads a layout file; nothing when it cannot be read (the caller keeps its layout).
std::optional<Layout> ReadLayoutFile(const std::string& path);
// Writes the layout file atomically with CR LF, creating the folder. False on failure.
bool SaveLayout(const std::string& path, const Layout& layout);

// "layout.ini" of a mode: [SETTINGS] placement and LAYOUT.
struct LayoutSettings {
  int top = 0, left = 0, height = 0, width = 0;
  int client_height = 0, client_width = 0;
  std::string layout;  // file name of the current layout
};
std::string FormatLayoutSettings(const LayoutSettings& settings);
// Moves an old "layout.ini" of the server folder into the mode's folder first (copy, then
// delete); a missing file gives the defaults.
LayoutSettings LoadLayoutINI(int mode);
bool SaveLayoutINI(int mode, const LayoutSettings& settings);
