// The index in force: an immutable snapshot, swapped in whole by a load, an import or a
// reindex, so a lookup always reads one complete index and never waits for a rebuild.
#pragma once

#include <memory>
#include <mutex>

#include "imaging/driver_record.h"

// Never null (an empty index before the first load).
std::shared_ptr<const DriverIndex> DriverIndexSnapshot();
void PublishDriverIndex(std::shared_ptr<const DriverIndex> index);

// Held by the start-up load, an import and a reindex for their whole run: one at a time in
// this process.
std::mutex& DriverRunMutex();
