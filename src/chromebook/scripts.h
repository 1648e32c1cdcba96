// The shell pieces a device runs, and the answer to each of its posts: the run's state
// machine. Pure text work on a slot held under the table's lock; nothing here waits, reads
// files or starts programs (the endpoint does those around it).
#pragma once

#include <optional>
#include <string>

#include "chromebook/run_context.h"
#include "chromebook/slot.h"

// The answer to one post, and what the endpoint must do once the lock is let go.
// With check_previous_run set the answer is empty: the endpoint answers with what
// AnswerPreviousRun returns.
struct PostOutcome {
  std::string answer;
  std::string log;                  // appended to the server log after the lock is let go
  bool check_previous_run = false;  // look for an earlier result, then AnswerPreviousRun
};

// An earlier finished run of the same serial number ("sysinfo_<serial>.xml" in the log folder).
struct PreviousRun {
  bool failed = false;
  int failure_reason = 0;
  std::string failure_text;
  std::string duration;  // shown behind "Passed!"/"Failed!"
};

// The first script of a run (answer to the script request that starts it).
std::string FirstPiece(const RunContext& ctx);
// The re-entry script for a device back from the developer console.
std::string ReentryPiece(const RunContext& ctx);
// The answer when all 60 slots are in use.
std::string AllSlotsBusyPiece();

// Handles one post of the device in slot `index` (the table's lock held). A post without a
// body is handed over as "": during the enrollment check it is the (enrolled) answer.
PostOutcome HandlePost(Slot& slot, int index, const std::string& text, const RunContext& ctx);
// Finishes "Checking for Previous Run" once the endpoint has looked (lock held again); "" and
// the slot untouched when its status has moved on meanwhile (a new run took the slot).
std::string AnswerPreviousRun(Slot& slot, const std::optional<PreviousRun>& previous,
                              const RunContext& ctx);

// The manual-test address on the maker's test web server, every value percent-encoded.
std::string ManualTestUrl(const Slot& slot, const RunContext& ctx);
// One round of the manual-test wait answering a post of `posted_status`, the status line the
// device posts again ten seconds later, e.g. "ZPX_STATUS: Process Complete" (also the
// continuation after "Data Collection (RETRY OS)", which should pass that text).
std::string ManualTestWaitPiece(Slot& slot, const std::string& posted_status, const RunContext& ctx);

// False for an empty serial or a placeholder that firmware leaves unset ("Default string",
// "To be filled by O.E.M.", all zeros...): it names no device, so no earlier run is looked up.
bool IsRealSerial(const std::string& serial);

// Banners: the start banner, PASS, and FAIL with its reason.
std::string StartBanner();
std::string PassBanner();
std::string FailBanner(const std::string& reason);

// Marks the end of a continuation piece the parser writes; the answer is the text before it.
constexpr const char* kContinuationMarker = "EXECUTE_THIS!";
