// The end of "Checking for Previous Run": a device that already has a result shows it and
// stops; any other goes on to the data collection.
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/scripts.h"

std::string AnswerPreviousRun(Slot& slot, const std::optional<PreviousRun>& previous,
                              const RunContext& ctx) {
  // The endpoint looked without the lock: a new run may have taken the slot meanwhile.
  if (slot.status != "Checking for Previous Run") return "";
  std::string answer;
  if (slot.first_post_pending) {
    slot.first_post_pending = 0;
    answer = StartBanner();
  }
  if (!previous) return answer + DataCollectionPiece(ctx);

  slot.failed = previous->failed ? 1 : 0;
  slot.failure_reason = previous->failure_reason;
  slot.failure_text = previous->failure_text;
  slot.status = slot.failed ? "Failed!" : "Passed!";
  if (!previous->duration.empty()) slot.status += " " + previous->duration;
  slot.manual_tests = "Done";
  slot.phase = kPhaseClosed;
  slot.in_use = 0;
  answer += StartBanner() + (slot.failed ? FailBanner(slot.failure_text) : PassBanner());
  return answer + Fill(";\necho \"This unit was previously run and %s \n"
                       "If you wish to re-run this device...\n"
                       "  1.Select it in the HB Server Chromebook list\n"
                       "  2.Click the Delete Logs Button\n"
                       "  3.Re-run the command line here (hit the up arrow and enter) \"\n",
                       {DoubleQuoteEscaped(slot.status)});
}
