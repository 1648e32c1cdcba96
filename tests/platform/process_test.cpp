#include "platform/process.h"

#include <unistd.h>

#include "support/temp_folder.h"

namespace {

class ProcessTest : public TempFolderTest {};

TEST_F(ProcessTest, ExitCodesSignalsAndTimeLimit) {
  EXPECT_EQ(RunProcess({"sh", "-c", "exit 3"}, 10000).exit_code, 3);
  EXPECT_EQ(RunProcess({"sh", "-c", "kill -9 $$"}, 10000).exit_code, 128 + 9);
  SpawnResult slow = RunProcess({"sleep", "10"}, 100);
  EXPECT_TRUE(slow.timed_out);
  EXPECT_FALSE(RunProcess({"/no/such/program"}, 1000).started);
}

TEST_F(ProcessTest, OutputFileIsTruncatedFirst) {
  WriteFile("out.txt", "a much longer stale text from an earlier run\n");
  ASSERT_EQ(RunProcess({"echo", "new"}, 10000, "out.txt").exit_code, 0);
  EXPECT_EQ(ReadFile("out.txt"), "new\n");
}

TEST_F(ProcessTest, ArgumentsAreNeverInterpretedByAShell) {
  ASSERT_EQ(RunProcess({"echo", "a; touch injected"}, 10000, "out.txt").exit_code, 0);
  EXPECT_EQ(ReadFile("out.txt"), "a; touch injected\n");
  EXPECT_NE(::access("injected", F_OK), 0);
}

TEST(ProcessList, FindsThisProcess) {
  bool found = false;
  for (const ProcessInfo& p : ListProcesses()) {
    if (p.pid == ::getpid()) {
      found = true;
      EXPECT_EQ(p.exe, SelfExecutable());
      EXPECT_GT(p.start_ticks, 0u);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
