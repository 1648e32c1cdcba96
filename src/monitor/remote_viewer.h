// Remote control of a bench system: the viewer program VNC_VIEWER of config/hosts.ini (a
// program and its own options), started with the given arguments after them and not waited
// for. No shell ever sees the arguments.
#pragma once

#include <string>
#include <vector>

// "" when the viewer started, else the reason it did not (no viewer configured, the
// program would not start).
std::string StartRemoteViewer(const std::vector<std::string>& arguments);
