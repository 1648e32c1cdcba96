// Loading the method table from the "wipe" folder of the override folder.
#pragma once

#include <string>

#include "profiles/wipe_method.h"

// Rebuilds and publishes the method table from "<override>wipe\*.wipe"; without an override
// folder the table is empty (not even the built-in methods). Run when the PXE Configuration
// panel opens; the allowed marks are those before any rule file.
void LoadCustomPasses();

// Reads one stored ".wipe" file into `method` (path kept, cut to its capacity). False, with
// the log line, for a skipped, empty or unreadable file, one that is no regular file (a FIFO
// is never waited on) or one of more than 64 KiB.
bool LoadWipeFile(const std::string& path, WipeMethod& method);
