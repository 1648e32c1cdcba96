// "config/driver_files.txt": the index on disk, and the statistics text.
#pragma once

#include <functional>
#include <string>

#include "imaging/driver_record.h"

constexpr const char* kDriverIndexPath = "config/driver_files.txt";
constexpr const char* kDriverIndexBackupPath = "config\\driver_files.txt_pre_reindex.txt";

// The file's text ("\n" line ends). Upper-cases the entries' IDs in `index` as it writes.
std::string FormatDriverIndex(DriverIndex& index);
// Parses an index text; a text with fewer records than its COUNT gives those it holds (and
// `short_by` the number missing); a record cut off before its last line ends is not taken.
// Class lists are built. `progress` hears the number read every few hundred records and at
// the end.
DriverIndex ParseDriverIndex(const std::string& text, int* short_by = nullptr,
                             const std::function<void(int)>& progress = {});

// Saves through a temporary file and a rename; false, logged, when it cannot be written.
bool SaveDriverIndex(DriverIndex& index);

// "FOLDERS: ... TIME: ... DRIVERS: ..." with the class counts, CR LF line ends.
std::string DriverStatisticsText(const DriverIndex& index);

// Start-up: shows "Loading Driver Database", reads the file (missing or empty: an empty
// index), publishes it and shows the statistics.
void LoadDriverDatabase();
