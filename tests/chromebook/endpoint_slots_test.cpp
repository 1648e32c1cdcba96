// The endpoint's slot rules on small tables: who gets a slot, the timer's pass, liveness and
// the slot list.
#include "chromebook/endpoint_slots.h"

#include <gtest/gtest.h>

namespace {

using Slots = std::array<Slot, kSlotCount>;

// Predicate for every index: no end-of-run thread is running.
bool NoEndOfRun(int) { return false; }

// Context with manual tests enabled.
RunContext ManualTests() {
  RunContext ctx;
  ctx.settings.test_component = 1;
  return ctx;
}

// A slot in use by one address, with every other field at its default.
Slot InUse(const std::string& address) {
  Slot slot;
  slot.client_address = address;
  slot.in_use = 1;
  return slot;
}

TEST(ChromebookScriptRequest, AddressesMatchWholeAndAFreeSlotAlwaysStartsANewRun) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.1.1.10");
  (*slots)[0].shell = "bash";
  (*slots)[0].manual_tests = "Incomplete";
  // Released while waiting in the developer console: the next device must not re-enter it.
  (*slots)[1].client_address = "10.1.1.7";
  (*slots)[1].shell = "bash";
  (*slots)[1].manual_tests = "Incomplete";

  ScriptDecision other = DecideScriptRequest(*slots, "10.1.1.1", ManualTests(), 7, NoEndOfRun);
  EXPECT_EQ(other.kind, ScriptDecision::kNewRun);
  EXPECT_EQ(other.index, 1);
  EXPECT_EQ((*slots)[1].client_address, "10.1.1.1");
  EXPECT_EQ((*slots)[1].run_id, 7u);
  EXPECT_EQ((*slots)[1].lives, 5);
  EXPECT_EQ((*slots)[1].first_post_pending, 1);
  EXPECT_EQ((*slots)[1].manual_tests, "Incomplete");
  EXPECT_EQ((*slots)[1].shell, "");

  // The same address, while its slot is in use with a bash shell and incomplete manual tests,
  // re-enters that run: the shell becomes "normal" and run_id stays 0.
  ScriptDecision back = DecideScriptRequest(*slots, "10.1.1.10", ManualTests(), 8, NoEndOfRun);
  EXPECT_EQ(back.kind, ScriptDecision::kReentry);
  EXPECT_EQ(back.index, 0);
  EXPECT_EQ((*slots)[0].shell, "normal");
  EXPECT_EQ((*slots)[0].run_id, 0u) << "re-entry keeps the run";

  // With the shell now "normal", the same address starts a new run in its own slot.
  ScriptDecision again = DecideScriptRequest(*slots, "10.1.1.10", ManualTests(), 9, NoEndOfRun);
  EXPECT_EQ(again.kind, ScriptDecision::kNewRun) << "the shell is no longer the developer console's";
  EXPECT_EQ(again.index, 0);
}

TEST(ChromebookScriptRequest, TheSixtyFirstDeviceIsBusyUntilASlotIsReleased) {
  auto slots = std::make_unique<Slots>();
  for (int i = 0; i < kSlotCount; ++i) (*slots)[i] = InUse("10.0.0." + std::to_string(i + 1));
  ScriptDecision busy = DecideScriptRequest(*slots, "10.0.1.1", RunContext(), 1, NoEndOfRun);
  EXPECT_EQ(busy.kind, ScriptDecision::kBusy);
  EXPECT_EQ(busy.log, "All slots are currently busy.   Try again later!\n");
  (*slots)[42].in_use = 0;
  ScriptDecision taken = DecideScriptRequest(*slots, "10.0.1.1", RunContext(), 2, NoEndOfRun);
  EXPECT_EQ(taken.kind, ScriptDecision::kNewRun);
  EXPECT_EQ(taken.index, 42);
}

TEST(ChromebookScriptRequest, ALeftoverEndOfRunIsNamedOnlyWhileItRuns) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.0.0.1");
  ScriptDecision quiet = DecideScriptRequest(*slots, "10.0.0.1", RunContext(), 1, NoEndOfRun);
  EXPECT_EQ(quiet.log.find("Killing"), std::string::npos);
  // The predicate reports a running end-of-run thread for index 0, so the log names the kill and
  // the slot takes run id 2.
  ScriptDecision named = DecideScriptRequest(*slots, "10.0.0.1", RunContext(), 2, [](int i) { return i == 0; });
  EXPECT_NE(named.log.find("Killing previous thread on index 0"), std::string::npos);
  EXPECT_EQ((*slots)[0].run_id, 2u);
}

// With auto-apply on, stored values fill every run. "Need" stays while any value is empty ("J1",
// "") and turns to "Done" once all are filled. With auto-apply off the values are empty and the
// state blank.
TEST(ChromebookScriptRequest, StoredUserFieldsPrefillEveryRun) {
  RunContext ctx = ManualTests();
  ctx.profile.user_fields_template = "fields.usr";
  ctx.profile.system_condition_file = "grades.scnd";
  ctx.profile.user_fields = {{"JOB", "Job"}, {"PO", "PO"}};
  ctx.settings.auto_apply_user_fields = 1;
  ctx.settings.user_field_values = {"J1", ""};
  Slot slot;
  StartNewRun(slot, "10.0.0.1", ctx, 3);
  EXPECT_EQ(slot.record.user_field_values, (std::vector<std::string>{"J1", ""}));
  EXPECT_EQ(slot.user_fields_state, "Need");
  EXPECT_EQ(slot.condition_grade, "Need");
  ctx.settings.user_field_values = {"J1", "P1"};
  StartNewRun(slot, "10.0.0.1", ctx, 4);
  EXPECT_EQ(slot.user_fields_state, "Done");
  ctx.settings.auto_apply_user_fields = 0;
  StartNewRun(slot, "10.0.0.1", ctx, 5);
  EXPECT_TRUE(slot.record.user_field_values.empty());
  EXPECT_EQ(slot.user_fields_state, "");
}

// Each pass adds 2 seconds: slot 0 goes from 58 to 60 and shows "01:00", while the CPU/Stress
// status gets no time suffix. Slot 2 never posted, so two slots are active.
TEST(ChromebookSlotTimer, TimedStatusesCountAndOnlyPostedSlotsCountAsActive) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.0.0.1");
  (*slots)[0].posted = 1;
  (*slots)[0].lives = 1;
  (*slots)[0].status = "Testing (Memory)";
  (*slots)[0].elapsed_seconds = 58;
  (*slots)[1] = InUse("10.0.0.2");
  (*slots)[1].posted = 1;
  (*slots)[1].lives = 1;
  (*slots)[1].status = "Testing (CPU/Stress)";
  (*slots)[2] = InUse("10.0.0.3");
  (*slots)[2].lives = 5;
  TimerPassResult pass = SlotTimerPass(*slots);
  EXPECT_EQ(pass.active, 2);
  EXPECT_EQ((*slots)[0].status, "Testing (Memory) 01:00");
  EXPECT_EQ((*slots)[1].status, "Testing (CPU/Stress)");
  EXPECT_EQ((*slots)[1].elapsed_seconds, 2);
  SlotTimerPass(*slots);
  EXPECT_EQ((*slots)[0].status, "Testing (Memory) 01:02");
}

// A new run starts with five lives and no posts: four passes keep it, the fifth releases it, and
// the pass after that clears the released mark.
TEST(ChromebookSlotTimer, AScriptRequestWithoutPostsIsReleasedAfterFivePasses) {
  auto slots = std::make_unique<Slots>();
  StartNewRun((*slots)[3], "10.0.0.4", RunContext(), 1);
  (*slots)[4] = InUse("10.0.0.5");
  (*slots)[4].posted = 1;
  (*slots)[4].lives = 1;
  for (int pass = 1; pass <= 4; ++pass) {
    SlotTimerPass(*slots);
    EXPECT_EQ((*slots)[3].in_use, 1) << "pass " << pass;
  }
  SlotTimerPass(*slots);
  EXPECT_EQ((*slots)[3].in_use, 0);
  EXPECT_TRUE((*slots)[3].released_this_pass);
  EXPECT_EQ((*slots)[3].client_address, "10.0.0.4") << "a released slot keeps its data";
  EXPECT_EQ((*slots)[4].in_use, 1) << "a slot that posted keeps its place";
  SlotTimerPass(*slots);
  EXPECT_FALSE((*slots)[3].released_this_pass);
}

// Slot 0 finished without end of run started, so it closes once as Failed! and is reported. Slot 1
// already started end of run, so it only gets its Passed! status. Slot 2's prompt lasts four
// passes before it turns finished and is reported on the fifth.
TEST(ChromebookSlotTimer, FinishedRunsCloseOnceAndThePressSpacePromptEndsAfterFourPasses) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.0.0.1");
  (*slots)[0].posted = 1;
  (*slots)[0].lives = 1;
  (*slots)[0].phase = kPhaseFinished;
  (*slots)[0].failed = 1;
  (*slots)[1] = (*slots)[0];
  (*slots)[1].failed = 0;
  (*slots)[1].end_of_run_started = true;
  (*slots)[2] = (*slots)[1];
  (*slots)[2].phase = kPhasePressSpace;
  (*slots)[2].end_of_run_started = false;

  TimerPassResult pass = SlotTimerPass(*slots);
  EXPECT_EQ(pass.finished, std::vector<int>{0});
  EXPECT_EQ((*slots)[0].status, "Failed!");
  EXPECT_EQ((*slots)[0].phase, kPhaseClosed);
  EXPECT_EQ((*slots)[1].status, "Passed!");
  EXPECT_EQ((*slots)[2].status, "Press Space then Enter");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SlotTimerPass(*slots).finished.empty());
  EXPECT_EQ((*slots)[2].phase, kPhaseFinished);
  EXPECT_EQ(SlotTimerPass(*slots).finished, std::vector<int>{2});
  EXPECT_EQ((*slots)[2].status, "Passed!");
}

// After end of run has started, 600 passes on the rebooting status leave the run closed and the
// pass counter at 600.
TEST(ChromebookSlotTimer, ALongRebootNeitherClosesTheRunAgainNorReachesTheStopValue) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.0.0.1");
  (*slots)[0].posted = 1;
  (*slots)[0].lives = 1;
  (*slots)[0].phase = kPhaseFinished;
  (*slots)[0].status = "Passed! (Rebooting... Press Space)";
  (*slots)[0].end_of_run_started = false;
  EXPECT_EQ(SlotTimerPass(*slots).finished, std::vector<int>{0});
  (*slots)[0].end_of_run_started = true;
  (*slots)[0].status = "Passed! (Rebooting... Press Space)";
  for (int i = 0; i < 600; ++i) SlotTimerPass(*slots);
  EXPECT_EQ((*slots)[0].phase, kPhaseClosed);
  EXPECT_EQ((*slots)[0].pass_counter, 600);
}

// The model column is the longest model (24) plus 2, which gives 26. The serial column is 14, and
// the status column takes the rest of 83, which gives 43. Only the first line of a status is
// shown. The leading marker is '*' for slot 0, 'W' while web results are awaited and '~' for a
// stopped run. The released slot 7 is indented one more blank.
TEST(ChromebookSlotList, ColumnsFollowTheLongestValuesAndMarkersTheWait) {
  auto slots = std::make_unique<Slots>();
  (*slots)[0] = InUse("10.0.0.1");
  (*slots)[0].record.manufacturer = "Dell";
  (*slots)[0].record.model = "Chromebook 11 Model 3180";  // 24 characters: model column 26
  (*slots)[0].record.serial_number = "SN1";
  (*slots)[0].status = "Collecting Data (CPU)\nsecond line";
  (*slots)[0].manual_tests = "Incomplete";
  (*slots)[0].condition_grade = "Need";
  (*slots)[7].client_address = "10.0.0.8";
  (*slots)[7].released_this_pass = true;
  (*slots)[7].manual_tests = "Done";
  (*slots)[7].condition_grade = "A";
  (*slots)[9] = InUse("10.0.0.10");
  (*slots)[9].awaiting_web_results = 1;
  (*slots)[9].pass_counter = 11;
  (*slots)[10] = InUse("10.0.0.11");
  (*slots)[10].phase = kPhaseStopped;

  std::vector<std::string> list = BuildSlotList(*slots, true);
  ASSERT_EQ(list.size(), 5u);
  const int model = 26, serial = 14, status = 83 - 26 - 14;
  EXPECT_EQ(list[0], "  SLOT   VENDOR           " + std::string("MODEL") + std::string(model - 5, ' ') + " SERIAL#" +
                         std::string(serial - 7, ' ') + " STATUS" + std::string(status - 6, ' ') + "MANUAL TESTS");
  EXPECT_EQ(list[1], "*  0)    Dell             Chromebook 11 Model 3180   SN1            Collecting Data (CPU)");
  EXPECT_EQ(list[2].substr(0, 8), "    7)  ") << "released in this pass: one more blank";
  EXPECT_EQ(list[2].substr(list[2].size() - 18), "Done (A)          ");
  EXPECT_EQ(list[3][0], 'W');
  EXPECT_EQ(list[4][0], '~');
  // Without the manual-tests flag the header has no MANUAL TESTS column.
  EXPECT_EQ(BuildSlotList(*slots, false)[0].find("MANUAL"), std::string::npos);
}

}  // namespace
