// The end-of-run threads: once per run, a copy of the slot for the files, the manual-test
// wait, and a slot freed only while it still holds the run that ended.
#include <gtest/gtest.h>

#include "chromebook/endpoint.h"
#include "endpoint_stand_ins.h"
#include "foundation/log.h"
#include "foundation/server_settings.h"
#include "platform/clock.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// Fixture for the end-of-run threads. Sleeps run at 1% of their length so waits finish quickly,
// the log's first write is reset so HBserver.log can be searched, and Chromebook settings start
// from defaults.
class EndOfRunTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetLogFirstWrite();
    SetSleepScale(0.01);
    UpdateServerSettings([](ServerSettings& s) { s.chromebook = ChromebookSettings(); });
  }
  void TearDown() override {
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  // Replaces a slot, under the slot lock, with a closed run from one address, carrying the given
  // serial, run id and manual-test state, as end of run would find it.
  static void Put(int index, const std::string& serial, uint64_t run_id, const std::string& manual) {
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) {
      slots[index] = Slot();
      slots[index].client_address = "10.0.0.1";
      slots[index].in_use = 1;
      slots[index].phase = kPhaseClosed;
      slots[index].run_id = run_id;
      slots[index].manual_tests = manual;
      slots[index].record.serial_number = serial;
    });
  }
  // Copies the slot while holding the lock, so a check never reads a slot an end-of-run thread is
  // writing.
  static Slot Get(int index) {
    Slot copy;
    ChromebookSlots().With([&](std::array<Slot, kSlotCount>& slots) { copy = slots[index]; });
    return copy;
  }
  // Counts the recorded log-creation calls whose serial matches.
  static size_t CallsFor(const std::string& serial) {
    size_t n = 0;
    for (const CreateLogsCall& call : CreateLogsCalls()) n += call.serial == serial;
    return n;
  }
};

TEST_F(EndOfRunTest, RunsOncePerRunAndFreesTheSlot) {
  Put(5, "ONCE", 100, "");
  LaunchEndOfRun(5);
  // The second launch for the same run must abort and log it, leaving exactly one call.
  LaunchEndOfRun(5);
  EXPECT_TRUE(WaitUntil([] { return Get(5).in_use == 0; }));
  EXPECT_EQ(CallsFor("ONCE"), 1u);
  EXPECT_NE(ReadFile("HBserver.log").find("Multiple threads Detected for Serial Number : ONCE  ABORTING!"),
            std::string::npos);
  EXPECT_TRUE(WaitUntil([this] { return ReadFile("HBserver.log").find("slotbusy Set to FALSE for SN# ONCE SLOT 5") != std::string::npos; }));
  // 60 is one past the last slot index, so this launch is refused and logged.
  LaunchEndOfRun(60);
  EXPECT_NE(ReadFile("HBserver.log").find("ABORTING process of Chromtbook_EndOfErasure for idx 60"), std::string::npos);
}

TEST_F(EndOfRunTest, WaitsForManualTestsAndLeavesANewRunInTheSlotAlone) {
  // With manual tests enabled, end of run waits until a slot's manual_tests is no longer
  // "Incomplete".
  UpdateServerSettings([](ServerSettings& s) { s.chromebook.test_component = 1; });
  Put(6, "WAITS", 200, "Incomplete");
  LaunchEndOfRun(6);
  Put(7, "DONE", 300, "Incomplete");
  LaunchEndOfRun(7);
  // Only slot 7 is marked Done, so only DONE's files are written while WAITS keeps waiting.
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) { slots[7].manual_tests = "Done"; });
  EXPECT_TRUE(WaitUntil([] { return CallsFor("DONE") == 1; }));
  EXPECT_EQ(CallsFor("WAITS"), 0u) << "its manual-test results have not arrived";

  // The device starts again in slot 6: the old run is written from its copy, the new one kept.
  ChromebookSlots().With([](std::array<Slot, kSlotCount>& slots) {
    // A new run id marks a new run in the slot. The waiting thread writes WAITS from its own copy
    // and must not free the slot, since it no longer holds the run that ended.
    slots[6].run_id = 201;
    slots[6].record.serial_number = "WAITS-NEW";
  });
  EXPECT_TRUE(WaitUntil([] { return CallsFor("WAITS") == 1; }));
  EXPECT_TRUE(WaitUntil([this] { return ReadFile("HBserver.log").find("slotbusy Set to FALSE for SN# WAITS SLOT 6") != std::string::npos; }));
  EXPECT_EQ(Get(6).in_use, 1);
  EXPECT_EQ(Get(6).run_id, 201u);
}

}  // namespace
