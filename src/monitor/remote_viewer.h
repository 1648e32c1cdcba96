// Remote control of a bench system: the viewer program VNC_VIEWER of config/hosts.ini,
// started with the system's address as its last argument and not waited for.
#pragma once

#include <string>

// "" when the viewer started, else the reason it did not (no viewer configured, not an
// IPv4 address, the program would not start).
std::string StartRemoteViewer(const std::string& ip);
