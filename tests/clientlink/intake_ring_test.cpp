// The hand-out of driver lists through the intake ring: one owner, every outcome once.
#include <gtest/gtest.h>

#include "clientlink/commands.h"
#include "clientlink/intake_ring.h"

namespace {

class IntakeRingTest : public ::testing::Test {
 protected:
  // The ring is process-wide, so each test starts from an empty one.
  void SetUp() override { ResetIntakeRing(); }
};

// A claim before the result is set is kNotReady. The first claim after it returns the list with
// the ticket's index. Every later claim is kNone with index -1.
TEST_F(IntakeRingTest, ListIsNotReadyThenHandedOutOnce) {
  IntakeTicket t = TakeIntakeRecord("SN1", HB_PARSE_SYSTEM_DEVICES);
  EXPECT_EQ(ClaimDriverList("SN1").outcome, DriverListClaim::kNotReady);
  SetIntakeResult(t, std::make_shared<const std::string>("[GENERAL]"));
  DriverListClaim first = ClaimDriverList("SN1");
  EXPECT_EQ(first.outcome, DriverListClaim::kReady);
  EXPECT_EQ(first.index, t.index);
  ASSERT_TRUE(first.list);
  EXPECT_EQ(*first.list, "[GENERAL]");
  EXPECT_EQ(ClaimDriverList("SN1").outcome, DriverListClaim::kNone);
  EXPECT_EQ(ClaimDriverList("SN1").index, -1);
}

TEST_F(IntakeRingTest, NoListComingIsAnErrorOnceAndForgetsTheKey) {
  IntakeTicket t = TakeIntakeRecord("SN2", HB_PARSE_SYSTEM_DEVICES);
  // Marking the record kIntakeNoList makes the next claim report kNoList once; the key is then
  // gone.
  SetIntakeStatus(t, kIntakeNoList);
  EXPECT_EQ(ClaimDriverList("SN2").outcome, DriverListClaim::kNoList);
  EXPECT_EQ(ClaimDriverList("SN2").index, -1);
}

TEST_F(IntakeRingTest, UploadsOfOtherCommandsDoNotHideTheList) {
  // An earlier record for the same key from another command does not stop the claim from finding
  // the parse record.
  TakeIntakeRecord("SN3", HB_DATABASE_UPLOAD);
  IntakeTicket t = TakeIntakeRecord("SN3", HB_PARSE_SYSTEM_DEVICES);
  SetIntakeResult(t, std::make_shared<const std::string>("list"));
  EXPECT_EQ(ClaimDriverList("SN3").outcome, DriverListClaim::kReady);
}

TEST_F(IntakeRingTest, DeliveredListIsClearedAndRecycledRecordsDropTheirList) {
  IntakeTicket t = TakeIntakeRecord("SN4", HB_PARSE_SYSTEM_DEVICES);
  auto list = std::make_shared<const std::string>("list");
  SetIntakeResult(t, list);
  // Clearing the record after delivery removes it, so a later claim finds nothing.
  ClearIntakeRecord(t);
  EXPECT_EQ(ClaimDriverList("SN4").index, -1);

  IntakeTicket old = TakeIntakeRecord("SN5", HB_PARSE_SYSTEM_DEVICES);
  SetIntakeResult(old, list);
  // Two owners of the list: the local pointer and the ring record.
  EXPECT_EQ(list.use_count(), 2);
  // kIntakeRingSize more takes bring the ring back round to the old record's slot, which is reused
  // and drops its list.
  for (int i = 0; i < kIntakeRingSize; ++i) TakeIntakeRecord("other", HB_PRINT_REPORT);
  EXPECT_EQ(list.use_count(), 1);  // the ring came round and let go of it
  SetIntakeStatus(old, kIntakeNoList);  // a stale ticket changes nothing
  EXPECT_EQ(ClaimDriverList("SN5").index, -1);
}

}  // namespace
