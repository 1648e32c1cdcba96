// The run's dispatcher: what each post changes in the slot and what the device gets back.
#include <gtest/gtest.h>

#include <string>

#include "chromebook/piece_text.h"
#include "chromebook/script_test_support.h"
#include "chromebook/scripts.h"

namespace {

// True when part occurs anywhere in text; the empty part always matches.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A slot past its first post: with first_post_pending cleared, answers carry no start banner, and
// a real serial is set for the previous-run lookup.
Slot RunningSlot() {
  Slot slot = NewRunSlot();
  slot.first_post_pending = 0;
  slot.shell = "normal";
  slot.routine_prefix = "--action=run_routine --routine=";
  slot.record.serial_number = "NXABC123";
  return slot;
}

TEST(ChromebookPostHandling, FirstPostGetsTheBannerAndEveryStatusIsEchoed) {
  RunContext ctx = TestContext();
  Slot slot = NewRunSlot();
  slot.phase = kPhasePressSpace;
  // The first post arrives while the slot waits for a key press, so its echo is prefixed with
  // StartBanner, and the phase moves to running.
  PostOutcome first = HandlePost(slot, 0, "ZPX_STATUS: Collecting Data (Shell)", ctx);
  EXPECT_EQ(first.answer, StartBanner() + "Collecting Data (Shell)\n");
  EXPECT_EQ(slot.phase, kPhaseRunning);
  EXPECT_EQ(slot.first_post_pending, 0);
  EXPECT_EQ(slot.status, "Collecting Data (Shell)");

  // Later posts echo just their stage, and the status they replace moves to previous_status.
  PostOutcome next = HandlePost(slot, 0, "ZPX_STATUS: Collecting Data (VPD)", ctx);
  EXPECT_EQ(next.answer, "Collecting Data (VPD)\n");
  EXPECT_EQ(slot.previous_status, "Collecting Data (Shell)");

  // A 200-character stage is stored cut to its first 128 characters.
  std::string long_stage(200, 'x');
  HandlePost(slot, 0, "ZPX_STATUS: " + long_stage, ctx);
  EXPECT_EQ(slot.status, long_stage.substr(0, 128));
}

TEST(ChromebookPostHandling, PreviousRunIsLookedUpOnlyForARealSerial) {
  struct Case {
    std::string serial;
    bool look;
  };
  // Empty, blank, placeholder, all-zero and N/A serials skip the lookup; the two real-looking
  // serials ask for it.
  const Case cases[] = {{"NXABC123", true},          {"", false},
                        {"   ", false},              {"Default string", false},
                        {"To be filled by O.E.M.", false}, {"0000000000", false},
                        {"N/A", false},              {"5CD1234XYZ", true}};
  for (const Case& c : cases) {
    RunContext ctx = TestContext();
    Slot slot = RunningSlot();
    slot.record.serial_number = c.serial;
    PostOutcome out = HandlePost(slot, 2, "ZPX_STATUS: Checking for Previous Run", ctx);
    EXPECT_EQ(out.check_previous_run, c.look) << "'" << c.serial << "'";
    // With a lookup the answer is left empty for AnswerPreviousRun to supply; without one the data
    // collection piece follows at once.
    EXPECT_EQ(out.answer, c.look ? "" : DataCollectionPiece(ctx)) << c.serial;
    EXPECT_EQ(slot.status, "Checking for Previous Run");
  }
}

TEST(ChromebookPostHandling, PreviousResultEndsTheRun) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  HandlePost(slot, 2, "ZPX_STATUS: Checking for Previous Run", ctx);
  // The failure text and time given here reappear in the banner, the echoed message and the
  // status.
  PreviousRun previous{true, 0, "Enrollment Failure!", "12:30"};
  std::string answer = AnswerPreviousRun(slot, previous, ctx);
  EXPECT_EQ(answer, StartBanner() + FailBanner("Enrollment Failure!") +
                        ";\necho \"This unit was previously run and Failed! 12:30 \n"
                        "If you wish to re-run this device...\n"
                        "  1.Select it in the HB Server Chromebook list\n"
                        "  2.Click the Delete Logs Button\n"
                        "  3.Re-run the command line here (hit the up arrow and enter) \"\n");
  // A previous failure closes the run: the slot is released, marked failed, and its manual tests
  // are set to Done so nothing waits on them.
  EXPECT_EQ(slot.status, "Failed! 12:30");
  EXPECT_EQ(slot.failed, 1);
  EXPECT_EQ(slot.phase, kPhaseClosed);
  EXPECT_EQ(slot.in_use, 0);
  EXPECT_EQ(slot.manual_tests, "Done");
  // bash -n must accept the whole answer, including the multi-line quoted echo.
  EXPECT_EQ(BashSyntaxCheck(answer), 0);

  Slot fresh = RunningSlot();
  HandlePost(fresh, 2, "ZPX_STATUS: Checking for Previous Run", ctx);
  // No previous run found means data collection starts.
  EXPECT_EQ(AnswerPreviousRun(fresh, std::nullopt, ctx), DataCollectionPiece(ctx));

  // The status has already moved past the previous-run check, so the late lookup result is
  // dropped: empty answer, and the slot stays in use.
  Slot replaced = RunningSlot();
  replaced.status = "Collecting Data (Shell)";
  EXPECT_EQ(AnswerPreviousRun(replaced, previous, ctx), "");
  EXPECT_EQ(replaced.in_use, 1);
}

TEST(ChromebookPostHandling, StageBeforeABatteryPieceIsAnEchoLine) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  slot.record.battery_location = "/sys/class/power_supply/BAT0/uevent";
  slot.record.battery_uevent_complete = true;
  // With a complete uevent file, the stage is echoed and the piece goes straight on to the
  // power-settings and completion posts.
  PostOutcome out = HandlePost(slot, 1, "ZPX_STATUS: Finalizing Battery Data", ctx);
  EXPECT_EQ(out.answer, "echo \"Finalizing Battery Data\"\n" +
                            AtServer("sleep 1\n"
                                     "echo \"ZPX_STATUS: Changing Power Settings\" | curl -s %s -d@-\n"
                                     "sudo initctl stop powerd \n"
                                     "echo \"ZPX_STATUS: Data Collection Complete!\" | curl -s %s -d@- | bash\n"
                                     "sleep 1\n"));
  // Running the piece with stub tools must give exactly these two posts, in this order, and
  // nothing on stderr.
  PieceRun run = RunPiece(out.answer);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.posts, "ZPX_STATUS: Changing Power Settings\nZPX_STATUS: Data Collection Complete!\n");
}

TEST(ChromebookPostHandling, IncompleteUeventIsReadFileByFile) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  slot.record.battery_location = "/sys/class/power_supply/BAT1/uevent";
  // BAT1's uevent is marked incomplete, so each battery value is read from its own file in the
  // same folder. Each value is posted as a label line followed by the file's content.
  std::string answer = HandlePost(slot, 1, "ZPX_STATUS: Finalizing Battery Data", ctx).answer;
  std::string expected = AtServer("echo \"ZPX_STATUS: Collecting Data (battery:individual)\" | curl -s %s -d@-\n");
  for (const char* name : {"manufacturer", "model_name", "serial_number", "charge_full_design",
                           "voltage_min_design", "charge_full", "capacity", "time_to_empty_avg",
                           "time_to_full_avg", "status"}) {
    expected += AtServer(std::string("echo \"Individual ") + name + "\" | curl -s %s -d@-\n");
    expected += AtServer(std::string("cat /sys/class/power_supply/BAT1/") + name + " | curl -s %s -d@-\n");
  }
  EXPECT_TRUE(Has(answer, "echo \"Finalizing Battery Data\"\n" + expected + "sleep 1\n")) << answer;
}

TEST(ChromebookPostHandling, EnrollmentPieceAsksCroshOnlyWhenEnrollmentFails) {
  struct Case {
    int fail_enrollment;
    bool tool;
    bool crosh;
  };
  // crosh is asked only when fail_enrollment is on and the device has the diagnostic tool.
  // Otherwise the fixed "not enterprise enrolled" text is posted, so the run goes on.
  for (const Case& c : {Case{1, true, true}, Case{0, true, false}, Case{1, false, false}}) {
    RunContext ctx = TestContext();
    ctx.settings.fail_enrollment = c.fail_enrollment;
    Slot slot = RunningSlot();
    slot.record.diagnostic_tool = c.tool;
    std::string answer = HandlePost(slot, 0, "ZPX_STATUS: Data Collection Complete!", ctx).answer;
    EXPECT_EQ(answer, AtServer("echo \"ZPX_STATUS: Checking Enrollment Status\" | curl -s %s -d@-\n") +
                          AtServer(c.crosh ? "crosh -- enroll_status | curl -s %s -d@- | bash\n"
                                           : "echo \"not enterprise enrolled\" | curl -s %s -d@- | bash\n"));
  }
}

TEST(ChromebookPostHandling, EnrolledOrSilentEnrollmentAnswerFails) {
  // An enrolled answer, an empty answer and a crosh error all count as an enrollment failure.
  for (const std::string answer : {"enterprise enrolled", "", "crosh: unknown command"}) {
    RunContext ctx = TestContext();
    ctx.settings.test_component = 1;  // a failed device does not wait for manual tests
    Slot slot = RunningSlot();
    HandlePost(slot, 4, "ZPX_STATUS: Checking Enrollment Status", ctx);
    PostOutcome out = HandlePost(slot, 4, answer, ctx);
    EXPECT_EQ(out.answer, StartBanner() + FailBanner("Enrollment Failure!")) << "'" << answer << "'";
    EXPECT_EQ(slot.failed, 1);
    // failure_reason 0 goes with the enrollment failure text, and enrolled is recorded as Yes even
    // for the empty and error answers.
    EXPECT_EQ(slot.failure_reason, 0);
    EXPECT_EQ(slot.record.enrolled, "Yes");
    EXPECT_EQ(slot.phase, kPhaseFinished);
    EXPECT_EQ(slot.status, "Failed!");
  }
}

TEST(ChromebookPostHandling, NotEnrolledGetsTheDiagnosticsWithImplausibleBatteryDropped) {
  struct Case {
    std::string full, capacity, charge;
    bool dropped;
  };
  // Cases given as full charge, capacity and charge now. The first case is kept. A full charge of
  // 99 is dropped. At capacity 4, a charge of 999 is dropped while 1000 is kept. All-empty values
  // are dropped.
  const Case cases[] = {{"5000", "80", "4000", false}, {"99", "80", "4000", true},
                        {"5000", "4", "999", true},    {"5000", "4", "1000", false},
                        {"", "", "", true}};
  for (const Case& c : cases) {
    RunContext ctx = TestContext();
    ctx.settings.test_battery = ctx.settings.diagnostics = 1;
    Slot slot = RunningSlot();
    slot.record.battery_location = "/sys/class/power_supply/BAT0/uevent";
    slot.record.battery_full_charge = c.full;
    slot.record.battery_capacity = c.capacity;
    slot.record.battery_charge_now = c.charge;
    slot.elapsed_seconds = 30;
    slot.status = "Checking Enrollment Status";
    PostOutcome out = HandlePost(slot, 4, "not enterprise enrolled", ctx);
    EXPECT_EQ(slot.record.enrolled, "No");
    EXPECT_EQ(slot.failed, 0);
    // A dropped battery is recorded as failed health and not present. Its elapsed time is reset to
    // 0, and the answer has no Unplug Power step.
    EXPECT_EQ(slot.record.battery_health_result == "FAIL", c.dropped) << c.full << "/" << c.capacity;
    EXPECT_EQ(slot.record.battery_present == "NO", c.dropped);
    EXPECT_EQ(slot.elapsed_seconds, c.dropped ? 0 : 30);
    EXPECT_EQ(Has(out.answer, "Unplug Power"), !c.dropped);
    // rfind at position 0 returning 0 is a starts-with test: the diagnostics answer opens with
    // StartBanner.
    EXPECT_EQ(out.answer.rfind(StartBanner(), 0), 0u);
  }
}

TEST(ChromebookPostHandling, CompletionWaitsForManualTestsThenShowsTheResult) {
  RunContext ctx = TestContext();
  ctx.settings.test_component = 1;
  Slot slot = RunningSlot();
  slot.manual_tests = "Incomplete";
  // Manual tests still incomplete: the run counts as passed and finished, but the device is sent
  // the wait piece.
  PostOutcome wait = HandlePost(slot, 5, "ZPX_STATUS: Process Complete", ctx);
  EXPECT_EQ(slot.phase, kPhaseFinished);
  EXPECT_EQ(slot.status, "Passed!");
  EXPECT_TRUE(Has(wait.answer, "Waiting on Manual Test Completion"));

  // From a bash console the wait cannot run, so the operator is told to leave it and rerun curl
  // from the regular shell.
  Slot console = RunningSlot();
  console.shell = "bash";
  console.manual_tests = "Incomplete";
  EXPECT_EQ(HandlePost(console, 5, "ZPX_STATUS: Process Complete", ctx).answer,
            AtServer("echo \"This shell must now be exited and the following process followed.\"\n"
                     "echo \" 1. Hit Ctrl + Alt + <- (or F1)\"\n"
                     "echo \" 2. In the regular shell, type curl %s | bash\"\n"));

  slot.manual_tests = "Done";
  slot.status = "Passed!";
  // Once manual tests are Done, the same post returns the pass banner instead of another wait
  // round.
  EXPECT_EQ(HandlePost(slot, 5, "ZPX_STATUS: Process Complete", ctx).answer, StartBanner() + PassBanner());

  // However long the operator takes, only the results or the stop slot end the wait.
  Slot patient = RunningSlot();
  patient.manual_tests = "Incomplete";
  // 1200 rounds of ten seconds each, so the next piece reports 12000 seconds waited and the phase
  // is still finished.
  for (int round = 0; round < 1200; ++round) HandlePost(patient, 5, "ZPX_STATUS: Process Complete", ctx);
  EXPECT_EQ(patient.phase, kPhaseFinished);
  EXPECT_TRUE(Has(HandlePost(patient, 5, "ZPX_STATUS: Process Complete", ctx).answer, "Waited 12000(s)"));

  Slot stopped = RunningSlot();
  stopped.manual_tests = "Incomplete";
  stopped.phase = kPhaseStopped;
  // A stopped slot ends the wait with the pass banner and keeps its stopped phase.
  EXPECT_EQ(HandlePost(stopped, 5, "ZPX_STATUS: Process Complete", ctx).answer, StartBanner() + PassBanner());
  EXPECT_EQ(stopped.phase, kPhaseStopped);
}

TEST(ChromebookPostHandling, RebootCountsDownAndMarksTheStatus) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  // The reboot piece echoes a countdown from 5 to 1, then runs sudo reboot.
  std::string answer = HandlePost(slot, 5, "ZPX_STATUS: Rebooting", ctx).answer;
  std::string expected;
  for (int s = 5; s >= 1; --s) {
    expected += "echo \"Rebooting in " + std::to_string(s) +
                " Seconds (Press Space after reboot to re-enable OS Verification)\"\n";
  }
  EXPECT_EQ(answer, expected + "sudo reboot\n");
  EXPECT_EQ(slot.status, "Passed! (Rebooting... Press Space)");
  EXPECT_EQ(slot.phase, kPhaseFinished);
}

TEST(ChromebookPostHandling, NewBrowserTabShowsTheUrlOnce) {
  RunContext ctx = TestContext();
  ctx.settings.test_component = 1;
  Slot slot = RunningSlot();
  slot.manual_tests = "Incomplete";
  const std::string rule(74, '-');
  // The first New Browser Tab post shows the manual test URL between two 74-dash rules and marks
  // the slot as awaiting web results.
  EXPECT_EQ(HandlePost(slot, 5, "ZPX_STATUS: New Browser Tab", ctx).answer,
            rule + "\n\nOpen a new browser tab copy and paste the following URL...\n" +
                ManualTestUrl(slot, ctx) + "\n\n" + rule + "\n");
  EXPECT_EQ(slot.awaiting_web_results, 1);
  // Once awaiting_web_results is set, the same post only echoes its stage.
  EXPECT_EQ(HandlePost(slot, 5, "ZPX_STATUS: New Browser Tab", ctx).answer, "New Browser Tab\n");
}

TEST(ChromebookPostHandling, AStatusPostAfterAPassIsShownButAnswersNothing) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  slot.phase = kPhaseClosed;
  slot.status = "Passed!";
  // After a closed pass, a late status is still recorded but gets an empty answer, and the phase
  // does not change.
  EXPECT_EQ(HandlePost(slot, 5, "ZPX_STATUS: Collecting Data (CPU)", ctx).answer, "");
  EXPECT_EQ(slot.status, "Collecting Data (CPU)");
  EXPECT_EQ(slot.phase, kPhaseClosed);
}

TEST(ChromebookPostHandling, UnplugPowerStartsTheWait) {
  RunContext ctx = TestContext();
  ctx.settings.battery_prompt = 1;
  Slot slot = RunningSlot();
  slot.record.battery_location = "/sys/class/power_supply/BAT0/uevent";
  // With the battery prompt on and the drain not started, Unplug Power gets the power cable wait
  // piece.
  std::string answer = HandlePost(slot, 5, "ZPX_STATUS: Unplug Power", ctx).answer;
  EXPECT_TRUE(Has(answer, "Waiting on Power Cable to be Disconnected"));
  // The Testing (Battery) status sets battery_drain_started, and that ends the wait on the next
  // Unplug Power post.
  HandlePost(slot, 5, "ZPX_STATUS: Testing (Battery)", ctx);
  EXPECT_TRUE(slot.battery_drain_started);
  EXPECT_EQ(HandlePost(slot, 5, "ZPX_STATUS: Unplug Power", ctx).answer,
            "echo \"Power is Unplugged.  Beginning Battery Drain Test\n\"\n");
}

TEST(ChromebookPostHandling, ParserContinuationIsAnsweredWithoutItsMarker) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  slot.status = "Getting Supported Tests (Crosh Diagnostics)";
  // The post has no ZPX_STATUS marker. It is matched against the current status, and the next
  // piece is piped to bash.
  EXPECT_EQ(HandlePost(slot, 5, "TimeoutStatus 0", ctx).answer,
            AtServer("echo \"Chassis Evaluation\" | curl -s %s -d@- | bash\n"));
}

TEST(ChromebookPostHandling, DebugDumpGoesToTheLog) {
  RunContext ctx = TestContext();
  Slot slot = RunningSlot();
  slot.client_address = "10.1.1.10";
  // With enable_debug off, no log text is produced.
  EXPECT_EQ(HandlePost(slot, 6, "ZPX_STATUS: Collecting Data (CPU)", ctx).log, "");
  ctx.settings.enable_debug = 1;
  const std::string rule(55, '-');
  // With debug on, the dump holds the slot index, address, serial and status, then the raw
  // received buffer, framed by 55-dash rules.
  EXPECT_EQ(HandlePost(slot, 6, "ZPX_STATUS: Collecting Data (BIOS)", ctx).log,
            "\n\n" + rule + "\n" + "\nIDX: 6  IP: 10.1.1.10  SerialNumber: NXABC123 | Collecting Data (BIOS)\n" +
                "Description: Collecting Data (BIOS)\n\n" + "ReceiveBuffer\nZPX_STATUS: Collecting Data (BIOS)\n" +
                rule + "\n");
}

}  // namespace
