/*
 * Tests the server log writer in a temporary folder, with TZ pinned and the date clock fixed so
 * that stamps and the header come out the same on every run. The second argument of WriteLog asks
 * for a timestamp prefix. The first write of a run replaces any old file with a header, and later
 * writes append even after the file is removed. HoldLog and ReleaseLog keep lines back until the
 * caller writes them out, and LogWriteFailures counts writes that could not reach the file.
 */
#include "foundation/log.h"

#include <sys/stat.h>

#include <regex>
#include <thread>

#include "platform/clock.h"
#include "support/temp_folder.h"

namespace {

class LogTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    // tzset makes the TZ change apply to the local-time conversions behind the stamps.
    tzset();
    SetDateClock([] { return std::time_t{1741856700}; });  // 03/13/2025 09:05:00 UTC
  }
  void TearDown() override {
    SetDateClock(nullptr);
    TempFolderTest::TearDown();
  }
};

TEST_F(LogTest, FirstWriteReplacesTheFileWithTheHeader) {
  WriteFile("HBserver.log", "left from an earlier run\n");
  // A stamped write starts a line and the unstamped write continues it. A null text adds nothing.
  WriteLog("abc", 1);
  WriteLog("def\n", 0);
  WriteLog(nullptr, 1);
  EXPECT_EQ(ReadFile("HBserver.log"),
            "HBserver Version:  14.2.0b          Build Date:  3/13/2025             \n"
            "Startup Date:  03/13/2025           Time:  09:05:00                    \n"
            "---------------------------------------------------------\n\n\n"
            "[03/13/2025  09:05:00]  abcdef\n");
}

TEST_F(LogTest, LogCanBeRemovedWhileRunning) {
  WriteLog("one\n", 0);
  ASSERT_EQ(::unlink("HBserver.log"), 0);
  // After the file is deleted, the next write creates it again without repeating the header.
  WriteLog("two\n", 0);
  EXPECT_EQ(ReadFile("HBserver.log"), "two\n");
}

TEST_F(LogTest, ConcurrentStampedLinesNeverInterleave) {
  WriteLog("", 0);
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::string text = "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)) + "\n";
      for (int i = 0; i < kLines; ++i) WriteLog(text, 1);
    });
  }
  for (auto& th : threads) th.join();
  std::string log = ReadFile("HBserver.log");
  std::regex line(R"(\[03/13/2025  09:05:00\]  thread (\d) ([a-h])\2{199}\n)");
  // The body starts after the blank lines that end the header. The size check shows nothing
  // besides whole matching lines is present, so no line was split or mixed with another.
  size_t header = log.find("\n\n\n") + 3;
  std::string body = log.substr(header);
  int count = 0;
  for (std::sregex_iterator it(body.begin(), body.end(), line), end; it != end; ++it) ++count;
  EXPECT_EQ(count, kThreads * kLines);
  EXPECT_EQ(body.size(), static_cast<size_t>(kThreads * kLines) * std::string("[03/13/2025  09:05:00]  thread 0 \n").size() +
                             static_cast<size_t>(kThreads * kLines) * 200);
}

TEST_F(LogTest, WritesThatCannotReachTheLogAreCounted) {
  WriteLog("", 0);
  ASSERT_EQ(::unlink("HBserver.log"), 0);
  ASSERT_EQ(::mkdir("HBserver.log", 0755), 0);  // no file can be opened in its place
  const uint64_t before = LogWriteFailures();
  WriteLog("lost\n", 0);
  WriteLog("lost too\n", 1);
  // The stamped and the unstamped write each count one failure, and a later successful write adds
  // none.
  EXPECT_EQ(LogWriteFailures() - before, 2u);
  ASSERT_EQ(::rmdir("HBserver.log"), 0);
  WriteLog("kept\n", 0);
  EXPECT_EQ(LogWriteFailures() - before, 2u);
  EXPECT_EQ(ReadFile("HBserver.log"), "kept\n");
}

TEST_F(LogTest, HeldLinesWaitForTheFirstLine) {
  WriteFile("HBserver.log", "previous run\n");
  HoldLog();
  WriteLog("Killing PID 7\n", 0);
  EXPECT_EQ(ReadFile("HBserver.log"), "previous run\n");
  std::string held = ReleaseLog();
  WriteLog("first\n", 0);
  // ReleaseLog hands the held lines back as one string, so writing it after "first" places them
  // after the header in that order.
  WriteLog(held, 0);
  std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("\n\n\nfirst\nKilling PID 7\n"), std::string::npos);
}

}  // namespace
