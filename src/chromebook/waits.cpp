// The operator waits: for the power cable to come out and for the manual-test results. Each
// round lasts ten seconds on the device, then it posts the same status again; the round ends
// by replacing its shell with the next answer's, so a wait of any length keeps one shell.
#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/scripts.h"

namespace {

const std::string kRule(74, '-');

struct WaitRound {
  int waited;         // seconds shown for this round
  bool instructions;  // first round of a two-minute cycle
};

// Counts one round of 10 s; every multiple of 120 s starts a new cycle.
WaitRound NextRound(int& seconds, int& cycle_start) {
  WaitRound round{seconds, seconds == cycle_start};
  seconds += 10;
  if (seconds % 120 == 0) cycle_start = seconds;
  return round;
}

std::string RoundEnd(const std::string& posted_status, const RunContext& ctx) {
  return "sleep 10\n" + Fill("exec bash -c \"$(echo \"%s\" | curl -s %s -d@-)\"\n",
                             {DoubleQuoteEscaped(posted_status), ctx.server_address});
}

bool ManualTestsPending(const Slot& slot, const RunContext& ctx) {
  return ctx.ManualTestsConfigured() && slot.manual_tests != "Done";
}

}  // namespace

std::string ManualTestWaitPiece(Slot& slot, const std::string& posted_status, const RunContext& ctx) {
  // The wait is pointless unless the poller fetches the results this URL leads to.
  if (ManualTestsPending(slot, ctx)) slot.awaiting_web_results = 1;
  WaitRound round = NextRound(slot.manual_wait_seconds, slot.manual_wait_start);
  std::string piece;
  if (round.instructions) {
    piece += StartBanner() + "echo \"" + kRule + "\n\"\n" +
             "echo \"Open a new browser tab copy and paste the following URL...\"\n" +
             "echo \"" + DoubleQuoteEscaped(ManualTestUrl(slot, ctx)) + "\"\n" + "echo \"\n" + kRule + "\n\"\n" +
             "echo \"Waiting on Manual Test Completion\"\n";
  }
  piece += Fill("echo -ne \"Waited %d(s)\"\n", {std::to_string(round.waited)});
  return piece + RoundEnd(posted_status, ctx);
}

std::string PowerCableWaitPiece(Slot& slot, const std::string& posted_status, const RunContext& ctx) {
  const DeviceRecord& record = slot.record;
  if (slot.battery_drain_started || record.battery_status == "Discharging" ||
      !ctx.settings.battery_prompt) {
    return "echo \"Power is Unplugged.  Beginning Battery Drain Test\n\"\n";
  }
  WaitRound round = NextRound(slot.power_wait_seconds, slot.power_wait_start);
  std::string piece;
  if (round.instructions) {
    piece += StartBanner();
    if (ManualTestsPending(slot, ctx)) {
      slot.awaiting_web_results = 1;
      piece += "echo \"\n" + kRule + "\n\n" +
               "Open a new browser tab then copy and paste the following URL...\n" +
               DoubleQuoteEscaped(ManualTestUrl(slot, ctx)) + "\n\n" + kRule + "\n\"\n";
    }
    piece += "echo \"\nWaiting on Power Cable to be Disconnected\"\n";
  }
  piece += Fill("echo -ne \"Waited %d(s) ...  \"\n", {std::to_string(round.waited)});
  piece += StatusLine("Waiting for Power Disconnect", ctx);
  piece += BatteryReadLines(record, "status", "\n", ctx);
  return piece + RoundEnd(posted_status, ctx);
}
