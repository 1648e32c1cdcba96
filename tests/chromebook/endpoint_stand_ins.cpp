// Stand-ins for the scripts, the parser and the end of run that the endpoint calls, so that
// the endpoint is watched alone: each answers something the endpoint tests can read back.
#include "endpoint_stand_ins.h"

#include <gtest/gtest.h>

#include "chromebook/run_steps.h"

namespace {

// StandInFirstPiece and StandInReentryPiece return scripts that differ only in their echo line, so
// a test can tell from the answer body which of the two pieces the endpoint sent.
std::string StandInFirstPiece(const RunContext&) { return "#!/bin/bash\necho first\n"; }
std::string StandInReentryPiece(const RunContext&) { return "#!/bin/bash\necho reentry\n"; }
// Unlike the other two pieces, it takes no RunContext, which matches the signature that the run's
// all_slots_busy_piece field is given in SetUp.
std::string StandInAllSlotsBusyPiece() {
  return "#!/bin/bash\nclear\necho \"ZPX_STATUS: All Slots Busy.  Try again Later\"\n";
}

// Only the exact text "ZPX_STATUS: Checking for Previous Run" sets the slot's serial to "SN1" and
// asks for the previous-run check; "SN1" is the one serial StandInFindPreviousRun knows. Any other
// text is answered by its size, so a 5-byte post answers "posted 5 bytes" and adds a log line.
PostOutcome StandInHandlePost(Slot& slot, int, const std::string& text, const RunContext&) {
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

// Answers "previous" or "none", so the endpoint's answer shows which branch the lookup took.
std::string StandInAnswerPreviousRun(Slot&, const std::optional<PreviousRun>& previous, const RunContext&) {
  return previous ? "previous" : "none";
}

// Only "SN1" finds a previous run, a default-built one; every other serial finds none.
std::optional<PreviousRun> StandInFindPreviousRun(const std::string& serial, const RunContext&) {
  if (serial != "SN1") return std::nullopt;
  return PreviousRun{};
}

// Returns true only when the body contains "DONE", so a test picks complete or incomplete by what
// it posts; the log repeats the whole body.
bool StandInParseChromebookTestData(Slot&, int, const std::string& json, const RunContext&, std::string& log) {
  log = "stand-in parsed " + json + "\n";
  return json.find("DONE") != std::string::npos;
}

// Guards calls, because StandInCreateLogs and CreateLogsCalls may run on different threads.
std::mutex calls_mutex;
std::vector<CreateLogsCall> calls;

// Only the index, serial and run id of each call are kept; the rest of the snapshot is dropped.
void StandInCreateLogs(const Slot& snapshot, int index, const RunContext&) {
  std::lock_guard<std::mutex> lock(calls_mutex);
  calls.push_back({index, snapshot.record.serial_number, snapshot.run_id});
}

// Puts the stand-ins in place before any test of the program runs.
class StandIns : public ::testing::Environment {
 public:
  // Replaces every hook of the shared ChromebookRun before any test starts, so every test in the
  // program sees these functions for the whole run.
  void SetUp() override {
    ChromebookRun& run = ChromebookRunSteps();
    run.first_piece = StandInFirstPiece;
    run.reentry_piece = StandInReentryPiece;
    run.all_slots_busy_piece = StandInAllSlotsBusyPiece;
    run.handle_post = StandInHandlePost;
    run.answer_previous_run = StandInAnswerPreviousRun;
    run.find_previous_run = StandInFindPreviousRun;
    run.parse_test_data = StandInParseChromebookTestData;
    run.create_logs = StandInCreateLogs;
  }
};

::testing::Environment* const kStandIns = ::testing::AddGlobalTestEnvironment(new StandIns);

}  // namespace

// Returns a copy made under the lock. Entries are never cleared between tests, so callers count by
// serial.
std::vector<CreateLogsCall> CreateLogsCalls() {
  std::lock_guard<std::mutex> lock(calls_mutex);
  return calls;
}
