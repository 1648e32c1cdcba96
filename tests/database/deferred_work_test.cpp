// One attempt's work by kind: program runs, print lists from clients, and the kinds whose
// work is not built on this server.
#include <gtest/gtest.h>

#include "database/deferred_print_list.h"
#include "database/deferred_processor.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

class DeferredWorkTest : public TempFolderTest {};

// Count bounds the keys read, and a missing key is skipped rather than repeating the previous
// path. Backslashes become slashes. Paths that leave the server folder or are absolute are
// refused, empty entries are skipped, and a negative count gives nothing. Whether the file exists
// is not checked, as the result for b.pdf shows.
TEST_F(DeferredWorkTest, PrintListsKeepToTheServerFolder) {
  WriteFile("Reports/a.pdf", "%PDF");
  struct Case {
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"[PRINT_REPORTS]\nCount = 0\nReport_00 = \"Reports\\a.pdf\"\n", {}},
      // A key left out must not print the report before it again.
      {"[PRINT_REPORTS]\nCount = 3\nReport_00 = \"Reports\\a.pdf\"\nReport_02 = \"Reports\\b.pdf\"\n",
       {"Reports/a.pdf", "Reports/b.pdf"}},
      {"[PRINT_REPORTS]\nCount = 2\nReport_00 = \"..\\..\\etc\\passwd\"\nReport_01 = \"/etc/passwd\"\n", {}},
      {"[PRINT_REPORTS]\nCount = 2\nReport_00 = \"\"\nReport_01 = \"Reports/a.pdf\"\n", {"Reports/a.pdf"}},
      {"[PRINT_REPORTS]\nCount = -4\nReport_00 = \"Reports\\a.pdf\"\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintListPaths(c.list), c.paths) << c.list;

  // Count asks for 500 and 100 keys, Report_00 to Report_99, are written; the result must hold
  // exactly kMaxPrintListReports paths.
  std::string many = "[PRINT_REPORTS]\nCount = 500\n";
  for (int i = 0; i < 100; ++i) many += "Report_" + std::to_string(i / 10) + std::to_string(i % 10) + " = \"r.pdf\"\n";
  EXPECT_EQ(PrintListPaths(many).size(), static_cast<size_t>(kMaxPrintListReports));
}

// With no work set for a kind, the database and status kinds answer connection error and the
// others, unknown kind 42 included, answer general error.
TEST_F(DeferredWorkTest, KindsWithoutTheirWorkAnswerAsTheQueueExpects) {
  struct Case {
    int kind;
    int result;
  } cases[] = {
      {kDeferredDbOemFile, kDeferredConnectionError}, {kDeferredMakorXml, kDeferredConnectionError},
      {kDeferredMakorStatus, kDeferredConnectionError}, {kDeferredHttpPost, kDeferredGeneralError},
      {kDeferredEbayUpload, kDeferredGeneralError},     {kDeferredMarketQuery, kDeferredGeneralError},
      {kDeferredDbQuery, kDeferredGeneralError},        {42, kDeferredGeneralError},
  };
  for (const Case& c : cases) EXPECT_EQ(RunDeferredWork({c.kind, "SN", "", "data"}), c.result) << c.kind;
  // Work another part puts in is what runs.
  GetDeferredWork().market_query = [](const DeferredEntry& e) { return e.data == "query" ? 0 : 2; };
  EXPECT_EQ(RunDeferredWork({kDeferredMarketQuery, "SN", "", "query"}), kDeferredSuccess);
  GetDeferredWork().market_query = nullptr;
}

// An execute entry runs its text as a command line. One whose program cannot start still lets the
// following entries run, and it writes nothing to the error file.
TEST_F(DeferredWorkTest, ProgramsRunAndOneThatCannotStartIsNotRecorded) {
  EXPECT_EQ(RunDeferredWork({kDeferredExecute, "SN", "", "touch made_by_execute"}), kDeferredSuccess);
  EXPECT_TRUE(fs::Exists("made_by_execute"));

  // Shortens the processor's sleeps for this run; the scale is restored before the results are
  // checked.
  SetSleepScale(0.01);
  DeferredQueue queue(folder_ + "/Database/DeferredQueue");
  ASSERT_EQ(AddDeferredEntryTo(queue, {kDeferredExecute, "SN", "", "no-such-program-anywhere --flag"}), 1);
  ASSERT_EQ(AddDeferredEntryTo(queue, {kDeferredPrintReports, "SN", "", "[PRINT_REPORTS]\nCount = 0\n"}), 1);
  ASSERT_EQ(AddDeferredEntryTo(queue, {kDeferredExecute, "SN", "", "touch after_the_failed_one"}), 1);
  // Runs Deferred_Processor on a worker thread with a 200 ms period, stopped through the atomic
  // flag that RequestStop sets.
  WorkerThread processor([&](const std::atomic<bool>& stop) { Deferred_Processor(queue, RunDeferredWork, 200, stop); });
  ASSERT_TRUE(processor.Start());
  EXPECT_TRUE(WaitUntil([&] { return queue.Waiting() == 0; }));
  processor.RequestStop();
  EXPECT_TRUE(processor.Join(std::chrono::seconds(10)));
  SetSleepScale(1);
  EXPECT_TRUE(fs::Exists("after_the_failed_one"));
  EXPECT_FALSE(fs::Exists("Database/UnprocessedErrrors.txt"));
}

}  // namespace
