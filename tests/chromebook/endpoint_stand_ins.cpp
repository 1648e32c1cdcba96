// Stand-ins for the scripts, the parser and the end of run that the endpoint calls, until
// those are linked in: each answers something the endpoint tests can read back.
#include "chromebook/end_of_run.h"
#include "chromebook/post_parser.h"
#include "chromebook/scripts.h"
#include "endpoint_stand_ins.h"

std::string FirstPiece(const RunContext&) { return "#!/bin/bash\necho first\n"; }
std::string ReentryPiece(const RunContext&) { return "#!/bin/bash\necho reentry\n"; }
std::string AllSlotsBusyPiece() {
  return "#!/bin/bash\nclear\necho \"ZPX_STATUS: All Slots Busy.  Try again Later\"\n";
}

PostOutcome HandlePost(Slot& slot, int, const std::string& text, const RunContext&) {
  PostOutcome outcome;
  if (text == "ZPX_STATUS: Checking for Previous Run") {
    slot.record.serial_number = "SN1";
    outcome.check_previous_run = true;
    outcome.answer = "checked:";
    return outcome;
  }
  outcome.answer = "posted " + std::to_string(text.size()) + " bytes";
  outcome.log = "stand-in post of " + std::to_string(text.size()) + " bytes\n";
  return outcome;
}

std::string AnswerPreviousRun(Slot&, const std::optional<PreviousRun>& previous, const RunContext&) {
  return previous ? "previous" : "none";
}

std::optional<PreviousRun> FindPreviousRun(const std::string& serial, const RunContext&) {
  if (serial != "SN1") return std::nullopt;
  return PreviousRun{};
}

bool ParseChromebookTestData(Slot&, int, const std::string& json, const RunContext&, std::string& log) {
  log = "stand-in parsed " + json + "\n";
  return json.find("DONE") != std::string::npos;
}

namespace {
std::mutex calls_mutex;
std::vector<CreateLogsCall> calls;
}  // namespace

void Chromebook_CreateLogs(const Slot& snapshot, int index, const RunContext&) {
  std::lock_guard<std::mutex> lock(calls_mutex);
  calls.push_back({index, snapshot.record.serial_number, snapshot.run_id});
}

std::vector<CreateLogsCall> CreateLogsCalls() {
  std::lock_guard<std::mutex> lock(calls_mutex);
  return calls;
}
