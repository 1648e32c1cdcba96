// Start-up, operating modes and the two ways the server stops.
#pragma once

#include <ctime>
#include <string>
#include <vector>

// The main initialisation, in its fixed order; returns when the console is ready.
// `arguments` are the command-line switches ("-minimaltitle").
void InitServer(const std::vector<std::string>& arguments);

// Renames "HBserver.log" to "HBserver_MM-DD_HHMM.log" of `now` without replacing an
// earlier copy ("_2", "_3", ... on a collision). Returns the name used, or "" when there was
// no log or it could not be renamed.
std::string RotateLog(std::time_t now);

// Deletes the log copies "HBserver_*.log" directly in the server folder whose last write
// is more than 14 days before `now`. Returns how many were deleted.
int PurgeLogCopies(std::time_t now);

// The override folder for `server_folder`: "<parent>\MERVO_override\" when its
// OVERRIDE_TARGET file can be read, else "".
std::string FindOverrideFolder(const std::string& server_folder);

// The duplicate-instance guard: other processes running this executable, by this user.
void CheckOtherInstances();

// The client update check of PXE mode: the warning text, or "" when none is needed.
std::string ClientUpdateWarning(const std::string& override_folder);
