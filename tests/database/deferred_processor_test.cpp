// The processor with scaled waits: order, retries and their spacing, what goes to the error
// file, and the keeping of a database buffer the database cannot take yet.
#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/deferred_processor_fixture.h"
#include "support/wait_until.h"

namespace {

// Adds readers for the error file and the server log to the fixture, whose Add, Start and Attempts
// drive the processor.
class DeferredProcessorTest : public DeferredProcessorFixture {
 protected:
  std::string Errors() {
    std::string text;
    fs::ReadFile(folder_ + "/Database/UnprocessedErrrors.txt", text);
    return text;
  }
  std::string Log() {
    std::string text;
    fs::ReadFile(folder_ + "/HBserver.log", text);
    return text;
  }
  size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Overlapping matches count too, because each search restarts one character after the previous
    // hit.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// Entries of two kinds alternate, and attempts must still follow insertion order. Each entry file
// is removed after its work succeeds, and nothing reaches the error file.
TEST_F(DeferredProcessorTest, EntriesAreWorkedInOrderAndRemovedAfterTheirWork) {
  for (int i = 0; i < 6; ++i) Add(i % 2 ? kDeferredMakorXml : kDeferredDbOemFile, "SN" + std::to_string(i));
  Start({});
  ASSERT_TRUE(WaitUntil([&] { return queue_->Waiting() == 0; }));
  std::vector<std::string> order;
  for (const Attempt& a : Attempts()) order.push_back(a.source);
  EXPECT_EQ(order, (std::vector<std::string>{"SN0", "SN1", "SN2", "SN3", "SN4", "SN5"}));
  EXPECT_TRUE(fs::ListSorted(folder_ + "/Database/DeferredQueue").empty());
  EXPECT_EQ(Errors(), "");
}

// Kinds whose failures end with the error file after their attempts: how many attempts each
// result earns and the name it is recorded with.
TEST_F(DeferredProcessorTest, FailuresAreRetriedAsTheirResultSaysThenRecorded) {
  // results lists what successive attempts return, and a single value serves every attempt, as
  // CONN's {1} earns five. attempts is the expected number of tries, and recorded is the block the
  // error file must hold.
  struct Case {
    int kind;
    std::string source;
    std::vector<int> results;
    size_t attempts;
    std::string recorded;  // empty: nothing recorded
  } cases[] = {
      {kDeferredMakorXml, "CONN", {1}, 5, "MAKOR_XML\r\nConnection Error\r\n"},
      {kDeferredDbOemFile, "QUERY", {2}, 1, "DB_OEMFILE\r\nQuery Error\r\n"},
      {kDeferredMakorStatus, "GENERAL", {-1}, 1, "MAKOR_STATUS\r\nGeneral Error\r\n"},
      {kDeferredHttpPost, "LATE", {1, 1, 0}, 3, ""},
      {kDeferredExecute, "EXEC", {1}, 1, ""},
      {kDeferredPrintReports, "PRINT", {-1}, 1, ""},
      {7, "ODD", {5}, 1, "EBAY_UPLOAD\r\nUnknown Err 5\r\n"},
  };
  std::map<std::string, std::vector<int>> results;
  for (const Case& c : cases) {
    results[c.source] = c.results;
    Add(c.kind, c.source, "payload of " + c.source);
  }
  Start(results);
  // CONN's five spaced attempts take longest, so the wait allows 30 seconds.
  ASSERT_TRUE(WaitUntil([&] { return queue_->Waiting() == 0; }, 30000));
  std::string errors = Errors();
  for (const Case& c : cases) {
    std::vector<Attempt> attempts = AttemptsOf(c.source);
    EXPECT_EQ(attempts.size(), c.attempts) << c.source;
    for (size_t i = 1; i < attempts.size(); ++i) {
      // Consecutive attempts of one entry must be at least the retry wait apart, scaled by the
      // fixture's factor.
      EXPECT_GE(attempts[i].at_ms - attempts[i - 1].at_ms, kDeferredRetryMs * kScale) << c.source;
    }
    // A record starts with the source padded to 20 characters, which assumes sources shorter than
    // 20, followed by two spaces and a parenthesis. Each recording source must appear exactly
    // once.
    std::string head = c.source + std::string(20 - c.source.size(), ' ') + "  (";
    EXPECT_EQ(Count(errors, head), c.recorded.empty() ? 0u : 1u) << c.source;
    if (!c.recorded.empty()) {
      EXPECT_NE(errors.find(c.recorded + "second\r\n"), std::string::npos) << c.source;
    }
  }
  // A record is opened by a line of 79 '=' before the source. The payload follows a dashed rule
  // and a blank line.
  EXPECT_NE(errors.find(std::string(79, '=') + "\r\nQUERY"), std::string::npos);
  EXPECT_NE(errors.find("-" + std::string(77, '=') + "-\r\n\r\npayload of QUERY\r\n\r\n"), std::string::npos);
  // No wait after the last attempt: four retry lines for five attempts, two for three.
  EXPECT_EQ(Count(Log(), "DBUpload retry 4\n"), 1u);
  // CONN's five attempts log retries 1 to 4 and LATE's three log 1 and 2, so retry 1 appears twice
  // and retry 5 never.
  EXPECT_EQ(Count(Log(), "DBUpload retry 1\n"), 2u);
  EXPECT_EQ(Count(Log(), "DBUpload retry 5"), 0u);
}

// FIRST is recorded once at its first give-up and then kept for retries, while OTHER, of another
// kind, goes ahead; SECOND, a later buffer, waits until FIRST succeeds.
TEST_F(DeferredProcessorTest, AnUndeliveredBufferIsKeptAndHoldsUpLaterBuffersOnly) {
  Add(kDeferredDbOemFile, "FIRST");
  Add(kDeferredDbOemFile, "SECOND");
  Add(kDeferredMakorXml, "OTHER");
  // FIRST fails its five attempts and two kept retries, then gets through.
  Start({{"FIRST", {1, 1, 1, 1, 1, 1, 1, 0}}});
  ASSERT_TRUE(WaitUntil([&] { return queue_->Waiting() == 0; }, 30000));
  std::vector<std::string> order;
  for (const Attempt& a : Attempts()) order.push_back(a.source);
  EXPECT_EQ(order, (std::vector<std::string>{"FIRST", "FIRST", "FIRST", "FIRST", "FIRST", "OTHER", "FIRST", "FIRST",
                                             "FIRST", "SECOND"}));
  std::vector<Attempt> first = AttemptsOf("FIRST");
  // From the sixth attempt on, FIRST is a kept retry, so the gaps are at least the scaled hold
  // wait.
  for (size_t i = 5; i < first.size(); ++i) {
    EXPECT_GE(first[i].at_ms - first[i - 1].at_ms, kDeferredHoldMs * kScale);
  }
  std::string errors = Errors();
  EXPECT_EQ(Count(errors, "FIRST"), 1u);
  EXPECT_NE(errors.find("DB_OEMFILE\r\nConnection Error\r\n"), std::string::npos);
  EXPECT_EQ(Count(errors, "SECOND"), 0u);
}

// Stopping between retries exits with the cleanup log line, records nothing and leaves the entry
// on disk. A fresh queue over the same folder then hands that entry out first.
TEST_F(DeferredProcessorTest, AStopDuringRetriesLeavesTheEntryForTheNextStart) {
  Add(kDeferredDbOemFile, "STOPPED");
  Start({{"STOPPED", {1}}});
  ASSERT_TRUE(WaitUntil([&] { return AttemptsOf("STOPPED").size() >= 2; }));
  thread_->RequestStop();
  ASSERT_TRUE(thread_->Join(std::chrono::seconds(10)));
  EXPECT_NE(Log().find("Deferred_Processor - cleanup and exit\n"), std::string::npos);
  EXPECT_EQ(Errors(), "");
  DeferredQueue again(folder_ + "/Database/DeferredQueue");
  std::optional<TakenEntry> taken = again.Next(0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->entry.source, "STOPPED");
}

}  // namespace

namespace {

// NEW_QUEUE: both modes are safe (one lock); 0 and 1 wake the processor quickly.
TEST(DeferredWakePeriod, FollowsTheQueueSetting) {
  struct Case {
    int new_queue;
    int64_t period_ms;
  } cases[] = {{0, 200}, {1, 200}, {2, 1000}, {-1, 1000}};
  // NEW_QUEUE values 0 and 1 give a 200 ms wake period; any other value, negative ones included,
  // gives 1000 ms.
  for (const Case& c : cases) EXPECT_EQ(DeferredWakePeriodMs(c.new_queue), c.period_ms) << c.new_queue;
}

}  // namespace
