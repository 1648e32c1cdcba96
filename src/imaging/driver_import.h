// Filling the repository: the walk of source folders (INF files, or CAB files to expand),
// the import with its copy into "WIM\Drivers", and the reindex in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/driver_record.h"

// What a long run shows on the panel's status line.
using DriverProgress = std::function<void(const std::string&)>;

// The newest last-write time of the files directly in `folder` (a file-system path); 0 for none.
int64_t FolderPackageTime(const std::string& folder);

// Copies the folder tree at `source` (a file-system path; `source_text` names it in the log)
// to the path text `target` (sub-folders not beginning with ".", names holding "\" skipped),
// overwriting; failures are
// logged and counted, and do not stop the copy. Returns the number of failures.
int CopyFolderTree(const std::string& source, const std::string& source_text, const std::string& target);

// Expands every CAB below `folder` (CABs inside CABs too) with cabextract into the folder
// named by the CAB's path without its extension. Returns the number that failed.
int ExpandCabFiles(const std::string& folder, const DriverProgress& progress);

// What an import or a reindex did, for a caller that reports more than the status line.
struct DriverRunSummary {
  int records = 0;          // new records (import), all records (reindex)
  int cab_failures = 0;     // CABs that could not be expanded, or held refused names
  int copy_failures = 0;    // files that could not be copied
  bool saved = false;       // the index was saved (and published)
  bool unreadable_folder = false;  // a source folder of the list could not be read
  bool unreadable_index = false;   // the index file is there but could not be read (or kept
                                   // before a reindex): nothing was changed
  bool published = false;          // the run's index is in force
  bool no_override_folder = false; // there was no override folder: nothing was touched
};

// Import of the folder list into the index file as it is (the index in force when there is
// no file); publishes and saves the result. Source names holding "\" are skipped (logged).
// A file that cannot be read is never saved over: nothing changes and `unreadable_index` is
// set. Returns the number of new records, -1 when another import or reindex runs (in this
// process or, on the same folder, in another), or while the start-up load runs.
// Without an override folder nothing is touched and 0 is returned (the log says why). The
// caller empties its folder list afterwards.
int ImportDrivers(const std::vector<std::string>& folders, bool extract_cab, const DriverProgress& progress,
                  DriverRunSummary* summary = nullptr);

// Reindex of the override folder's "WIM\drivers" in place (no copying); backs up the index
// file first (a file that cannot be read or kept stops it, `unreadable_index` set). Returns
// the number of records, -1 as for ImportDrivers.
// Without an override folder or a repository folder nothing is touched and 0 is returned.
int ReindexDrivers(const DriverProgress& progress, DriverRunSummary* summary = nullptr);
