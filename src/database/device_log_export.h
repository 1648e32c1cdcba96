// The log side of db-export: device logs read with their system XML, the logs of one system
// gathered so that the system is written once, and one verdict per log in the order given.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "database/db_backend.h"

struct report_system_struct;

// Writes one system with all its loaded devices; `message` gets the failure's text. Called
// from several threads at once, for different systems.
using SystemWriter = std::function<DbStatus(const report_system_struct& sys, std::string& message)>;
// Called once per log, in the order of `paths`: "OK" or "FAILED: <reason>".
using LogVerdictSink = std::function<void(size_t index, bool ok, const std::string& verdict)>;

// Reads the logs in batches of at most `batch_systems` systems, writes each system of a
// batch once (`writers` systems at a time), then reports the batch's logs. A log that cannot be read, or whose system XML
// cannot, fails alone; a system that cannot be written fails all its logs of that batch.
// Returns true when every log was written.
bool ExportDeviceLogs(const std::vector<std::string>& paths, const SystemWriter& write,
                      const LogVerdictSink& report, size_t batch_systems = 1000, size_t writers = 8);
