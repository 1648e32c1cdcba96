// Reading what a device posts into its record: the stage rules with their look-up tables and
// normalisers, the manual-test results from the maker's test web server, and the earlier
// result of a serial number. Parsing runs on a slot held under the table's lock.
#pragma once

#include <optional>
#include <string>

#include "chromebook/run_context.h"
#include "chromebook/scripts.h"
#include "chromebook/slot.h"

// Parses one posted output by the slot's status. Returns a continuation piece ending in
// kContinuationMarker, or "" when the post needs none. Log lines are appended to `log`.
std::string ParsePost(Slot& slot, int index, const std::string& text, const RunContext& ctx,
                      std::string& log);

// Parses one manual-test result document. True when the manual tests are complete (the caller
// then asks the test web server to delete the document, outside the lock).
bool ParseChromebookTestData(Slot& slot, int index, const std::string& json,
                             const RunContext& ctx, std::string& log);

// The earlier result of `serial` in the log folder, if one exists. Nothing for an empty or
// placeholder serial. Reads files: call it without the table's lock.
std::optional<PreviousRun> FindPreviousRun(const std::string& serial, const RunContext& ctx);
