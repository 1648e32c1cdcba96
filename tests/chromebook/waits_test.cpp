// The operator waits: rounds of ten seconds, the instructions again every two minutes, the end
// of the power wait, and the round's end that keeps one shell however long the wait lasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chromebook/piece_text.h"
#include "chromebook/script_test_support.h"
#include "chromebook/scripts.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A context with component and keyboard tests on, so manual tests are waited for.
RunContext ManualTests() {
  RunContext ctx = TestContext();
  ctx.settings.test_component = 1;
  ctx.settings.test_keyboard = 1;
  return ctx;
}

Slot WaitingSlot() {
  Slot slot = NewRunSlot();
  slot.shell = "normal";
  slot.manual_tests = "Incomplete";
  slot.record.serial_number = "NXABC123";
  slot.record.battery_location = "/sys/class/power_supply/BAT0/uevent";
  slot.record.battery_uevent_complete = true;
  return slot;
}

const char* kComplete = "ZPX_STATUS: Process Complete";

TEST(ChromebookWaits, ManualTestRoundsShowTheInstructionsEveryTwoMinutes) {
  RunContext ctx = ManualTests();
  Slot slot = WaitingSlot();
  // Each round sleeps ten seconds, then exec replaces the shell with whatever the server answers
  // to the status post.
  const std::string round_end =
      AtServer("sleep 10\nexec bash -c \"$(echo \"ZPX_STATUS: Process Complete\" | curl -s %s -d@-)\"\n");
  // Each call advances the slot's wait by ten seconds, so rounds 0 to 24 cover 0 to 240 seconds.
  for (int round = 0; round <= 24; ++round) {
    std::string piece = ManualTestWaitPiece(slot, kComplete, ctx);
    int waited = round * 10;
    std::string tail = "echo -ne \"Waited " + std::to_string(waited) + "(s)\"\n" + round_end;
    // std::min keeps substr in range if the piece is shorter than the expected tail.
    EXPECT_EQ(piece.substr(piece.size() - std::min(piece.size(), tail.size())), tail) << round;
    // Instructions appear at 0, 120 and 240 seconds, that is rounds 0, 12 and 24.
    bool instructions = waited % 120 == 0;
    EXPECT_EQ(Has(piece, "Waiting on Manual Test Completion"), instructions) << round;
    if (round == 0) {
      const std::string rule(74, '-');
      // Round 0 is checked whole: banner, URL framed by 74-dash rules, waiting line, then the
      // counter and round end.
      EXPECT_EQ(piece, StartBanner() + "echo \"" + rule + "\n\"\n" +
                           "echo \"Open a new browser tab copy and paste the following URL...\"\n" +
                           "echo \"" + ManualTestUrl(slot, ctx) + "\"\n" + "echo \"\n" + rule +
                           "\n\"\n" + "echo \"Waiting on Manual Test Completion\"\n" + tail);
    }
  }
  EXPECT_EQ(slot.awaiting_web_results, 1);
}

TEST(ChromebookWaits, PowerWaitEndsWhenThereIsNothingToWaitFor) {
  struct Case {
    bool drain_started;
    std::string battery_status;
    int prompt;
  };
  // Each case ends the wait at once: the drain has started, the battery is already discharging, or
  // the prompt is off.
  const Case cases[] = {{true, "Charging", 1}, {false, "Discharging", 1}, {false, "Charging", 0}};
  for (const Case& c : cases) {
    RunContext ctx = TestContext();
    ctx.settings.battery_prompt = c.prompt;
    Slot slot = WaitingSlot();
    slot.battery_drain_started = c.drain_started;
    slot.record.battery_status = c.battery_status;
    EXPECT_EQ(PowerCableWaitPiece(slot, "ZPX_STATUS: Unplug Power", ctx),
              "echo \"Power is Unplugged.  Beginning Battery Drain Test\n\"\n");
  }
}

TEST(ChromebookWaits, PowerWaitRoundsReadTheBatteryStatus) {
  RunContext ctx = ManualTests();
  ctx.settings.battery_prompt = 1;
  Slot slot = WaitingSlot();
  slot.record.battery_status = "Charging";
  const std::string every_round = AtServer(
      "echo \"ZPX_STATUS: Waiting for Power Disconnect\" | curl -s %s -d@-\n"
      "cat /sys/class/power_supply/BAT0/uevent | curl -s %s -d@- \n"
      "sleep 10\n"
      "exec bash -c \"$(echo \"ZPX_STATUS: Unplug Power\" | curl -s %s -d@-)\"\n");
  for (int round = 0; round <= 12; ++round) {
    std::string piece = PowerCableWaitPiece(slot, "ZPX_STATUS: Unplug Power", ctx);
    std::string tail = "echo -ne \"Waited " + std::to_string(round * 10) + "(s) ...  \"\n" + every_round;
    EXPECT_EQ(piece.substr(piece.size() - std::min(piece.size(), tail.size())), tail) << round;
    // Power wait instructions repeat at round 12, which is 120 seconds.
    bool instructions = round == 0 || round == 12;
    EXPECT_EQ(Has(piece, "echo \"\nWaiting on Power Cable to be Disconnected\"\n"), instructions);
    EXPECT_EQ(Has(piece, "Open a new browser tab then copy and paste the following URL...\n" +
                             ManualTestUrl(slot, ctx)),
              instructions);
    if (round == 0) {
      // Its instructions are echoed, never run: no line of them may be taken as a command.
      EXPECT_EQ(BashSyntaxCheck(piece), 0);
      EXPECT_FALSE(Has(RunPiece(piece).errors, "command not found"));
    }
  }
  // With the uevent marked incomplete, the status file is read on its own.
  slot.record.battery_uevent_complete = false;
  std::string folder_round = PowerCableWaitPiece(slot, "ZPX_STATUS: Unplug Power", ctx);
  EXPECT_TRUE(Has(folder_round, AtServer("echo \"Individual status\" | curl -s %s -d@-\n"
                                         "cat /sys/class/power_supply/BAT0/status | curl -s %s -d@-\n")));
  // Once the recorded status is Discharging, the next call ends the wait.
  slot.record.battery_status = "Discharging";
  EXPECT_EQ(PowerCableWaitPiece(slot, "ZPX_STATUS: Unplug Power", ctx),
            "echo \"Power is Unplugged.  Beginning Battery Drain Test\n\"\n");
}

// The round replaces its shell with the next answer's instead of starting one more.
TEST(ChromebookWaits, RoundPostsTheStatusAgainInTheSameShell) {
  Slot slot = WaitingSlot();
  // The curl stub has no answer, so exec runs an empty command and the piece exits 0 after one
  // post.
  PieceRun run = RunPiece(ManualTestWaitPiece(slot, kComplete, ManualTests()));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.posts, std::string(kComplete) + "\n");
}

TEST(ChromebookWaits, LongWaitKeepsTheShellDepth) {
  RunContext ctx = ManualTests();
  Slot slot = WaitingSlot();
  std::string first = ManualTestWaitPiece(slot, kComplete, ctx);
  std::vector<std::string> answers;
  // Fourteen further rounds, then the pass banner as the answer to the fifteenth post, which ends
  // the chain.
  for (int round = 1; round <= 14; ++round) answers.push_back(ManualTestWaitPiece(slot, kComplete, ctx));
  answers.push_back(StartBanner() + PassBanner());
  PieceRun run = RunPiece(first, answers);
  EXPECT_EQ(run.errors, "");
  ASSERT_EQ(run.depths.size(), 15u);
  // Equal depths at every curl show that exec replaced each round's shell instead of nesting a new
  // one.
  for (int depth : run.depths) EXPECT_EQ(depth, run.depths.front());
  std::string posts;
  for (int i = 0; i < 15; ++i) posts += std::string(kComplete) + "\n";
  EXPECT_EQ(run.posts, posts);
}

TEST(ChromebookWaits, PostedStatusStaysTextOnTheDevice) {
  Slot slot = WaitingSlot();
  const std::string hostile = "ZPX_STATUS: Process Complete\"; touch pwned; echo \"$HOME `id`";
  // The status contains quotes, $HOME and backquotes. The one post must carry it unchanged with no
  // stderr output, so none of it was expanded or run.
  PieceRun run = RunPiece(ManualTestWaitPiece(slot, hostile, ManualTests()));
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.posts, hostile + "\n");
}

}  // namespace
