/*
 * Checks the process and file helpers by running real programs through sh inside the temporary
 * test folder, which is also the working folder, since pwd run beside out/result.txt prints
 * folder_ + "/out". SplitCommandLine turns a line into arguments. ExecuteProgram,
 * ExecuteProgramArgs and ExecuteProgramOutput start programs with a wait limit and report exit
 * codes, failed starts and timeouts, some of which also go to HBserver.log. OpenDocument is
 * checked against a ScriptedConsole that records opened documents and message boxes. PurgeFiles
 * and the other file helpers are checked against files whose times are set by hand.
 */
#include "foundation/process_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/file_helpers.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "support/child_list.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

using ProcessHelpersTest = TempFolderTest;

// Runs of spaces and tabs separate arguments. Backslashes only escape when a quote follows: 3
// backslashes plus a quote give one backslash and a literal quote, and 2 plus a quote give one
// backslash and open quoting. A doubled quote inside quotes is one quote, and "" stays an empty
// argument.
TEST(SplitCommandLine, WindowsQuotingRules) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"prog a  b\tc", {"prog", "a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" -f \"a b\"", {"C:\\Program Files\\x.exe", "-f", "a b"}},
      {"a\\\\\\\"b c\\\\\"d e\"", {"a\\\"b", "c\\d e"}},  // 3 backslashes + quote, 2 + quote
      {"a\\b\\\\c", {"a\\b\\\\c"}},                     // backslashes without a quote stay
      {"\"say \"\"hi\"\"\" x", {"say \"hi\"", "x"}},
      {"\"\" x", {"", "x"}},
      {"   ", {}},
  };
  // The line is streamed on failure so a failing case names itself.
  for (const auto& [line, args] : cases) EXPECT_EQ(SplitCommandLine(line), args) << line;
}

// Exit codes pass through, and a program killed by signal 9 gives 128 + 9 = 137. Extra words after
// sh's own arguments leave the result at 7. A missing program and an empty line both give -1, and
// a failed start logs the CreateProcess error line.
TEST_F(ProcessHelpersTest, ExitCodesAndFailures) {
  EXPECT_EQ(ExecuteProgram("sh -c \"exit 7\"", 10000), 7);
  EXPECT_EQ(ExecuteProgram("sh -c \"kill -9 $$\"", 10000), 128 + 9);
  EXPECT_EQ(ExecuteProgram("sh -c \"exit 7\" CREATE_NO_WINDOW and more", 10000), 7);
  EXPECT_EQ(ExecuteProgram("/no/such/program", 10000), -1);
  EXPECT_EQ(ExecuteProgram("", 10000), -1);
  EXPECT_NE(ReadFile("HBserver.log").find("CreateProcess error: 2\n"), std::string::npos);

  // No shell reads the command line.
  EXPECT_EQ(ExecuteProgram("echo a; touch injected", 10000), 0);
  // The $(...) reaches echo as plain text, so no substitution runs and injected2 is never created.
  EXPECT_EQ(ExecuteProgram("echo $(touch injected2)", 10000), 0);
  EXPECT_FALSE(fs::Exists("injected"));
  EXPECT_FALSE(fs::Exists("injected2"));
}

// A .bat program is run by sh and its exit code is returned. Its redirect writes ran.txt in the
// test folder, not in tools, and a backslash path still finds the script. Local.BAT on disk is run
// when asked for as local.bat, so the name is matched without regard to letter case.
TEST_F(ProcessHelpersTest, BatchScriptsRunWithSh) {
  WriteFile("tools/setup.bat", "echo ran > ran.txt\nexit 5\n");
  EXPECT_EQ(ExecuteProgram("tools\\setup.bat", 10000), 5);
  EXPECT_EQ(ReadFile("ran.txt"), "ran\n");
  WriteFile("Local.BAT", "exit 6\n");
  EXPECT_EQ(ExecuteProgram("local.bat", 10000), 6);
  EXPECT_EQ(ExecuteProgram("sh -c \"exit 4\" notes.bat", 10000), 4);  // only the program counts
}

// When the limit runs out, the call returns 258 and the program keeps running until it leaves its
// file. The timeout line with the full command is logged unless kExecQuietTimeout is passed.
TEST_F(ProcessHelpersTest, TimeOutLeavesTheProgramRunning) {
  EXPECT_EQ(ExecuteProgram("sh -c \"sleep 0.4; touch finished\"", 100), 258);
  EXPECT_NE(ReadFile("HBserver.log").find("Timeout (100s) starting: sh -c \"sleep 0.4; touch finished\"\n"),
            std::string::npos);
  EXPECT_EQ(ExecuteProgram("sh -c \"sleep 0.4; touch finished2\"", 100, kExecQuietTimeout), 258);
  EXPECT_EQ(ReadFile("HBserver.log").find("finished2"), std::string::npos);
  EXPECT_TRUE(WaitUntil([] { return fs::Exists("finished") && fs::Exists("finished2"); }));

  // A limit of 0 returns 0 at once; nowait is still missing because the 0.2 second sleep outlasts
  // the call.
  EXPECT_EQ(ExecuteProgram("sh -c \"sleep 0.2; touch nowait\"", 0), 0);
  EXPECT_FALSE(fs::Exists("nowait"));
  EXPECT_TRUE(WaitUntil([] { return fs::Exists("nowait"); }));
}

// After " > path" the file is cut to empty, receives both stdout and stderr, and the program runs
// in that file's folder. The open descriptor comes back through the last argument and the caller
// must close it. Leftover X bytes from the old 500-byte file would show up in the 600-byte read.
TEST_F(ProcessHelpersTest, OutputFileIsTruncatedAndTheProgramRunsBesideIt) {
  WriteFile("out/result.txt", std::string(500, 'X'));
  int fd = -2;
  EXPECT_EQ(ExecuteProgram("sh -c \"pwd; echo err >&2\" > out/result.txt ", 10000, 0, &fd), 0);
  ASSERT_GE(fd, 0);
  char bytes[600];
  ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
  ::close(fd);
  // A failed pread gives -1, so n is clamped to 0 to build an empty string instead of using a
  // negative length.
  EXPECT_EQ(std::string(bytes, n > 0 ? n : 0), folder_ + "/out\nerr\n");

  // Without an output place the text stays part of the command.
  EXPECT_EQ(ExecuteProgram("echo > x", 10000), 0);
  EXPECT_FALSE(fs::Exists("x"));
}

// ExecuteProgramOutput collects stdout and stderr into one string and returns the exit code. A
// failed start returns -1 and leaves the string empty, even though it held "one\ntwo\n" from the
// call before.
TEST_F(ProcessHelpersTest, OutputIsCapturedAndUnwaitedProgramsAreReaped) {
  std::string output;
  EXPECT_EQ(ExecuteProgramOutput({"sh", "-c", "echo one; echo two >&2; exit 3"}, 10000, output), 3);
  EXPECT_EQ(output, "one\ntwo\n");
  EXPECT_EQ(ExecuteProgramOutput({"/no/such/program"}, 10000, output), -1);
  EXPECT_EQ(output, "");

  EXPECT_EQ(ExecuteProgramArgs({"sh", "-c", "touch started"}, 0), 0);
  ASSERT_TRUE(WaitUntil([] { return fs::Exists("started"); }));
  // A program started with a 0 limit must still be reaped once it exits, so ChildList empties; it
  // is printed on failure.
  EXPECT_TRUE(WaitUntil([] { return ChildList().empty(); })) << ChildList();
}

// Existing files, even given with backslashes and other letter case, and URLs reach the console
// with normalised paths, and each call returns 1. A missing file or folder gives an "Action: open"
// box whose path uses backslashes.
TEST_F(ProcessHelpersTest, OpenDocumentGoesToTheConsoleOrExplains) {
  ScriptedConsole console;
  WriteFile("HBserver.log", "log");
  WriteFile("exports/list.csv", "a,b");
  EXPECT_EQ(OpenDocument("HBserver.log"), 1);
  EXPECT_EQ(OpenDocument("EXPORTS\\list.csv"), 1);
  EXPECT_EQ(OpenDocument("https://support.example/kb"), 1);
  EXPECT_EQ(OpenDocument("missing.pdf"), 1);
  EXPECT_EQ(OpenDocument("nofolder/missing.pdf"), 1);
  EXPECT_EQ(console.Documents(),
            (std::vector<std::string>{"HBserver.log", "exports/list.csv", "https://support.example/kb"}));
  auto boxes = console.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Action: open");
  EXPECT_EQ(boxes[0].text, "The specified file was not found.\r\nmissing.pdf");
  EXPECT_EQ(boxes[1].text, "The specified path was not found.\r\nnofolder\\missing.pdf");
}

// MakeDirectories accepts either slash and still succeeds when the folders exist; GetFileSize64
// gives 0 for a missing file.
TEST_F(ProcessHelpersTest, FileHelpers) {
  EXPECT_TRUE(MakeDirectories("a\\b/c"));
  EXPECT_TRUE(fs::IsDirectory("a/b/c"));
  EXPECT_TRUE(MakeDirectories("a/b"));

  WriteFile("a/size.bin", std::string(5000, 'z'));
  EXPECT_EQ(GetFileSize64("a\\size.bin"), 5000u);
  EXPECT_EQ(GetFileSize64("a/none.bin"), 0u);

  std::time_t now = ::time(nullptr);
  // Sets both access and modification time of the path itself, not a link target, to when.
  auto age = [&](const std::string& path, std::time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  };
  WriteFile("p/old.log", "");
  WriteFile("p/new.log", "");
  WriteFile("p/old.txt", "");
  WriteFile("p/sub/old.log", "");
  WriteFile("p/sub.d/old.log", "");
  age("p/old.log", now - 100000);
  age("p/old.txt", now - 100000);
  age("p/sub/old.log", now - 100000);
  age("p/sub.d/old.log", now - 100000);
  // The link points at folder a, so a purge that followed it would delete a/size.bin.
  ASSERT_EQ(::symlink((folder_ + "/a").c_str(), "p/link"), 0);

  // The cutoff is now - 1000. The old files are 100000 seconds back and new.log is current, so
  // among .log files in p only p/old.log matches. p/sub is not entered without the last argument.
  EXPECT_EQ(PurgeFiles("p", ".log", now - 1000, false), 1);
  EXPECT_FALSE(fs::Exists("p/old.log"));
  EXPECT_TRUE(fs::Exists("p/new.log"));
  EXPECT_TRUE(fs::Exists("p/old.txt"));
  EXPECT_TRUE(fs::Exists("p/sub/old.log"));
  // An empty extension, a cutoff of -1 and true remove files of any age and type, going into sub
  // but never into sub.d. A missing folder gives 0.
  EXPECT_EQ(PurgeFiles("p", "", -1, true), 1);
  EXPECT_FALSE(fs::Exists("p/sub/old.log"));
  EXPECT_FALSE(fs::Exists("p/new.log"));
  EXPECT_TRUE(fs::Exists("p/sub.d/old.log"));  // folders with a '.' are never entered
  EXPECT_TRUE(fs::Exists("a/size.bin"));       // the link was removed, not followed
  EXPECT_EQ(PurgeFiles("nothere", "", -1, true), 0);
}

}  // namespace
