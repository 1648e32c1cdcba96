// What the endpoint calls to run a device: the script pieces, the answer to a post, the earlier
// result of a serial, the manual-test results and the end of run. The real ones are in place;
// the endpoint's tests put simpler ones in their place to watch the endpoint alone.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "chromebook/run_context.h"
#include "chromebook/scripts.h"
#include "chromebook/slot.h"

struct ChromebookRun {
  std::function<std::string(const RunContext&)> first_piece;
  std::function<std::string(const RunContext&)> reentry_piece;
  std::function<std::string()> all_slots_busy_piece;
  std::function<PostOutcome(Slot&, int, const std::string&, const RunContext&)> handle_post;
  std::function<std::string(Slot&, const std::optional<PreviousRun>&, const RunContext&)> answer_previous_run;
  std::function<std::optional<PreviousRun>(const std::string&, const RunContext&)> find_previous_run;
  std::function<bool(Slot&, int, const std::string&, const RunContext&, std::string&)> parse_test_data;
  std::function<void(const Slot&, int, const RunContext&)> create_logs;
};

// The steps in force (the real ones unless a test replaced them).
ChromebookRun& ChromebookRunSteps();
