// "config/driver_files.txt": the index on disk, and the statistics text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/driver_record.h"

constexpr const char* kDriverIndexPath = "config/driver_files.txt";
// Held (flock) for a whole import or reindex by a server and by `hbserver drivers`.
constexpr const char* kDriverIndexLockPath = "config/driver_files.lock";
constexpr const char* kDriverIndexBackupPath = "config\\driver_files.txt_pre_reindex.txt";

// The file's text ("\n" line ends), with the entries' IDs upper-cased.
std::string FormatDriverIndex(const DriverIndex& index);
// Parses an index text (LF or CR LF line ends); a text with fewer records than its COUNT gives those it holds (and
// `short_by` the number missing); a record cut off before its last line ends is not taken.
// Class lists are built. `progress` hears the number read every few hundred records and at
// the end.
DriverIndex ParseDriverIndex(const std::string& text, int* short_by = nullptr,
                             const std::function<void(int)>& progress = {});

// Saves through a temporary file and a rename; false, logged, when it cannot be written.
bool SaveDriverIndex(const DriverIndex& index);

// The most bytes of an index file read: 20,000 records of 30 IDs take about 40 MB.
constexpr size_t kDriverIndexReadLimit = 256u << 20;

enum class DriverIndexFileState { kLoaded, kMissing, kUnreadable };
// The bytes of "config/driver_files.txt": kMissing when there is no such file, kUnreadable
// (errno as the read left it, nothing logged) when it is there but cannot be read.
DriverIndexFileState ReadDriverIndexBytes(std::string& bytes);
// Reads "config/driver_files.txt" into `index` (missing or empty: an empty index). A file
// that exists but cannot be read (no access, not a file, over the limit) gives an empty index
// and kUnreadable, and is logged: nothing may be saved over it. A short file is logged and
// gives the records it holds (`short_by` the number missing). `progress` as for
// ParseDriverIndex. Start-up and `hbserver drivers` read the index through this one loader.
DriverIndexFileState ReadDriverIndexFile(DriverIndex& index, int* short_by = nullptr,
                                         const std::function<void(int)>& progress = {});

// "%02d:%02d:%02d" of a duration in milliseconds.
std::string DriverElapsedText(int64_t ms);

// "FOLDERS: ... TIME: ... DRIVERS: ..." with the class counts, CR LF line ends.
std::string DriverStatisticsText(const DriverIndex& index);

// Start-up: shows "Loading Driver Database", reads the file (missing, empty or unreadable:
// an empty index), publishes it (the driver panel shows its statistics) and shows "%d Entries
// loaded in: " with the time taken. Runs under DriverRunMutex, so an
// import or reindex never starts from the index in force before the load.
void LoadDriverDatabase();
// True while LoadDriverDatabase runs: an import or reindex asked for meanwhile is turned away
// (the panel says "The driver database is still loading").
bool DriverDatabaseLoading();
