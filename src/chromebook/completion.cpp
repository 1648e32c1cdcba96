// How a run ends on the device: the manual-test wait while results are due, then the PASS or
// FAIL banner, or the reboot countdown.
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/scripts.h"

namespace {

// A run that has failed or a slot already stopped skips the manual-test wait, as does a run whose
// manual tests are marked "Done".
bool WaitsForManualTests(const Slot& slot, const RunContext& ctx) {
  return ctx.ManualTestsConfigured() && slot.manual_tests != "Done" && slot.failed == 0 &&
         slot.phase != kPhaseStopped;
}

// On the bash shell the answer asks the operator to switch to the regular shell and pipe the
// served script into bash, in place of the wait piece.
std::string LeaveDeveloperConsole(const RunContext& ctx) {
  return "echo \"This shell must now be exited and the following process followed.\"\n"
         "echo \" 1. Hit Ctrl + Alt + <- (or F1)\"\n" +
         Served("echo \" 2. In the regular shell, type curl %s | bash\"\n", ctx);
}

std::string RebootCountdown() {
  std::string lines;
  for (int second = 5; second >= 1; --second) {
    lines += Fill("echo \"Rebooting in %d Seconds (Press Space after reboot to re-enable OS "
                  "Verification)\"\n",
                  {std::to_string(second)});
  }
  return lines + "sudo reboot\n";
}

}  // namespace

std::string CompletionAnswer(Slot& slot, const std::string& posted_status, bool reboot,
                             const RunContext& ctx) {
  // Without reboot a phase must be below kPhaseFinished - 1 to be closed here, so a slot at
  // kPhaseFinished - 1 keeps its phase and status; with reboot any phase below kPhaseFinished is
  // closed.
  int last_open_phase = reboot ? kPhaseFinished : kPhaseFinished - 1;
  if (slot.phase < last_open_phase) {
    slot.phase = kPhaseFinished;
    slot.status = slot.failed ? "Failed!" : "Passed!";
  }
  if (WaitsForManualTests(slot, ctx)) {
    if (slot.shell == "bash") return LeaveDeveloperConsole(ctx);
    return ManualTestWaitPiece(slot, posted_status, ctx);
  }
  if (!reboot) {
    return StartBanner() + (slot.failed ? FailBanner(slot.failure_text) : PassBanner());
  }
  const std::string mark = " (Rebooting... Press Space)";
  // The mark is added only once, so repeated posts do not stack it on the status.
  if (slot.status.find(mark) == std::string::npos) slot.status += mark;
  return RebootCountdown();
}
