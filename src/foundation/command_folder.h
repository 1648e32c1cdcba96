// The server folder of a command given on the command line (db-export, erp-item...): entered
// as start-up enters it, with the override folder found beside it.
#pragma once

#include <string>

// The current folder, or "" when it cannot be read.
std::string CurrentFolder();

// `path` as named in the folder `caller` the command was given in: absolute paths stay.
std::string FromCaller(const std::string& caller, const std::string& path);

// Moves into `folder` (the current one when empty) and sets the process state's server and
// override folders. False with `error` set when the folder cannot be entered or read.
bool EnterCommandFolder(const std::string& folder, std::string& error);

// The folder's log belongs to the server, which may be running: a command holds its lines
// (HoldLog) and appends them in one write. Stops holding.
void AppendHeldLog();
