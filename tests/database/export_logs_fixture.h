// Device logs with their system files as the server writes them, for db-export's tests and
// benchmark: one certified log per device, one system XML per system.
#pragma once

#include <string>

// Writes "<folder>/<device serial>.log" and, unless it is there, "<folder>/sysinfo_<system
// serial>.xml" (folder created); returns the log's path.
std::string WriteExportLog(const std::string& folder, const std::string& device_serial,
                           const std::string& system_serial);
