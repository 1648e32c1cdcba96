// The queue's files: what is stored reads back whole, what is damaged is set aside, and a
// new start takes the entries up in their order.
#include <gtest/gtest.h>

#include "database/deferred_store.h"
#include "database/deferred_waiting.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

class DeferredStoreTest : public TempFolderTest {
 protected:
  std::string Folder() { return folder_ + "/Database/DeferredQueue"; }
};

TEST(DeferredEntryFile, ReadsBackWholeAndRefusesDamage) {
  DeferredEntry entry{0, "SN-1", "second", "[GENERAL]\nVERSION = 2\n\0tail with \"quotes\"\n"};
  std::string bytes = EncodeDeferredEntry(entry);
  std::optional<DeferredEntry> back = DecodeDeferredEntry(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, entry.kind);
  EXPECT_EQ(back->source, entry.source);
  EXPECT_EQ(back->second, entry.second);
  EXPECT_EQ(back->data, entry.data);

  std::string flipped = bytes;
  flipped[flipped.size() - 3] ^= 0x20;
  std::string kind_changed = bytes;
  kind_changed[6] = '3';
  const std::string damaged[] = {"", bytes.substr(0, bytes.size() - 1), bytes + "x", flipped, kind_changed,
                                 "HBDQ1 0 1 1 1\nabc", std::string(bytes.size(), '\0')};
  for (const std::string& d : damaged) EXPECT_FALSE(DecodeDeferredEntry(d)) << d;
}

TEST_F(DeferredStoreTest, RestartTakesEntriesUpInOrderAndSetsDamagedOnesAside) {
  {
    DeferredQueue queue(Folder());
    int position = 0, waiting = 0;
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(queue.Add({i % 3, "SN" + std::to_string(i), "", "data"}, position, waiting));
    EXPECT_EQ(waiting, 12);
    queue.Finish(queue.Next(0)->seq);
  }
  // A crash leaves a half-written temporary file and a torn entry.
  WriteFile("Database/DeferredQueue/.00000000000000000099.entry.Ab12Cd", "HBDQ1 0");
  std::string torn = ReadFile("Database/DeferredQueue/00000000000000000005.entry");
  WriteFile("Database/DeferredQueue/00000000000000000005.entry", torn.substr(0, torn.size() - 2));

  DeferredQueue queue(Folder());
  std::vector<std::string> order;
  while (std::optional<TakenEntry> taken = queue.Next(0)) {
    order.push_back(taken->entry.source);
    queue.Finish(taken->seq);
  }
  std::vector<std::string> expected;
  for (int i = 1; i < 12; ++i) {
    if (i != 4) expected.push_back("SN" + std::to_string(i));
  }
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(fs::Exists(Folder() + "/damaged/00000000000000000005.entry"));
  EXPECT_EQ(fs::ListSorted(Folder()), std::vector<std::string>{"damaged"});
  EXPECT_NE(ReadFile("HBserver.log").find("damaged entry 00000000000000000005.entry moved to"), std::string::npos);

  // Numbers go on after the highest one seen, so a new entry never takes an old name.
  int position = 0, waiting = 0;
  ASSERT_TRUE(queue.Add({0, "after", "", "x"}, position, waiting));
  EXPECT_EQ(position, 13);
}

// The ring's last place taken, the next entry is refused and goes to the error file (a
// smaller ring stands in for the 4096 places: each place costs two synced writes).
TEST_F(DeferredStoreTest, AnEntryBeyondTheLastPlaceIsRefusedAndRecorded) {
  constexpr int kPlaces = 16;
  DeferredQueue queue(Folder(), kPlaces);
  for (int i = 0; i < kPlaces; ++i) ASSERT_EQ(AddDeferredEntryTo(queue, {2, "SN", "", "touch x"}), 1) << i;
  EXPECT_EQ(AddDeferredEntryTo(queue, {0, "REFUSED-SN", "second", "the lost buffer"}), 0);
  EXPECT_EQ(queue.Waiting(), kPlaces);
  std::string errors = ReadFile("Database/UnprocessedErrrors.txt");
  EXPECT_NE(errors.find("REFUSED-SN"), std::string::npos);
  EXPECT_NE(errors.find("DB_OEMFILE\r\nGeneral Error\r\nsecond\r\n"), std::string::npos);
  EXPECT_NE(errors.find("the lost buffer\r\n\r\n"), std::string::npos);
  EXPECT_NE(ReadFile("HBserver.log").find("refused (queue full or not writable)"), std::string::npos);
  // Once one is done, there is room again.
  queue.Finish(queue.Next(0)->seq);
  EXPECT_EQ(AddDeferredEntryTo(queue, {0, "SN", "", "x"}), 1);
  EXPECT_EQ(kDeferredCapacity, 4096);
}

}  // namespace
