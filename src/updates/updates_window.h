// The updates window ("Product Updates Are Available"): the checked catalogue, one line per
// row with the newer ones chosen, the status line, the Update and ignore buttons. A model
// free of any toolkit; the console draws its fields.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/panel_model.h"

class Service;

constexpr const char* kUpdatesWindowName = "Product Updates Are Available";

// Menu command "Check For Updates".
constexpr int kMenuCheckForUpdates = 4001;
// The box (and the command line's message) when the connection test has failed.
constexpr const char* kNoConnectionTitle = "No Internet Connection";
constexpr const char* kNoConnectionText =
    "You must be connected to the internet in order to check for updates.  Please make connect your computer to "
    "the internet and restart the application";

// Opens the window: checks the catalogue (network; blocks the caller) and lists the rows.
// Returns the number of updates recommended; -1 when the window's worker was busy (a check
// or downloads under way), so no fresh check was made and the window shows that work.
int OpenUpdatesWindow();
void CloseUpdatesWindow();
bool UpdatesWindowOpen();

// The window's title and fields, and its commands ("set" with key and value, "run" with
// button); "" or the error to show.
std::vector<PanelField> UpdatesWindowFields();
std::string RunUpdatesWindowCommand(const std::string& command, const std::map<std::string, std::string>& args);

// Menu 4001: without a connection the "No Internet Connection" box, else the window (on a
// worker of its own).
void CheckForUpdatesCommand();

// The window's worker (the menu's check, the Update button's downloads) as the shutdown
// list stops and joins it. Once the server is ending, it starts no further download, runs no
// installer and no reload, and changes no text.
Service& UpdatesWindowService();
