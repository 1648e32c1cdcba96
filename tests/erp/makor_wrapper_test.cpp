// The Makor wrapper runs: results by log text, refused command lines, argument quoting,
// the hidden password and one run at a time.
#include "erp/makor_wrapper.h"

#include <thread>
#include <vector>

#include "erp/wrapper_script.h"
#include "foundation/hosts.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// Each run's command line starts with this wrapper path. A later test shows that differences in
// case and separators still match it.
constexpr const char* kWrapper = "ERP\\MakorWrapper\\MakorAPIWrapper.exe";

class MakorWrapperTest : public TempFolderTest {
 protected:
  // The hosts text comes from InstallWrapperScript and is loaded before any test runs, so the
  // wrapper counts as a configured program. UnconfiguredWrapperIsRefused overwrites this file
  // inside its own test.
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("config/hosts.ini", InstallWrapperScript(folder_));
    LoadHosts();
  }
  // Removing hosts.ini and loading again, before the base teardown, keeps this folder's hosts
  // settings from carrying over into the next test.
  void TearDown() override {
    std::remove((folder_ + "/config/hosts.ini").c_str());
    LoadHosts();
    TempFolderTest::TearDown();
  }
  // Reads the server log that RunMakorWrapper writes into the temp folder;
  // PasswordIsHiddenInTheLog checks its text.
  std::string Log() { return ReadFile("HBserver.log"); }
};

// Each case gives the log text of one run, the success and failure texts passed to
// RunMakorWrapper, and the code it must return.
struct JudgeCase {
  const char* canned;  // nullptr: the wrapper writes no log
  const char* expected;
  const char* failure;
  int result;
};

TEST_F(MakorWrapperTest, ResultFollowsTheLogText) {
  // Traced: the success text alone gives kWrapperFound, and any other text gives kWrapperError.
  // "Unhandled Exception" gives kWrapperError even when the success text follows it. With no
  // success text and "No wipes found" as the failure text, a log without that text gives
  // kWrapperLacksFailure, one with it gives kWrapperHasFailure, and an exception still gives
  // kWrapperError.
  const JudgeCase cases[] = {
      {"Successfully transmitted!\n", "Successfully transmitted!", "", kWrapperFound},
      {"Upload rejected\n", "Successfully transmitted!", "", kWrapperError},
      {"Unhandled Exception: boom\nSuccessfully transmitted!\n", "Successfully transmitted!", "", kWrapperError},
      {"Info WIPE : x\n", "", "No wipes found", kWrapperLacksFailure},
      {"No wipes found\n", "", "No wipes found", kWrapperHasFailure},
      {"Unhandled Exception: boom\n", "", "No wipes found", kWrapperError},
  };
  for (const JudgeCase& c : cases) {
    WriteFile("canned.txt", c.canned);
    std::string output;
    EXPECT_EQ(RunMakorWrapper("run1", std::string(kWrapper) + " /Q x", c.expected, c.failure, &output), c.result)
        << c.canned;
    // Every case, whatever its result, must hand the log text back and leave neither the log nor
    // the batch file named after the run. Otherwise a later case could read what an earlier one
    // left behind.
    EXPECT_NE(output.find(c.canned), std::string::npos) << "the log text is handed back";
    EXPECT_FALSE(fs::Exists(MakorWrapperLogPath())) << "the log is deleted after reading";
    EXPECT_FALSE(fs::Exists("ERP/MakorWrapper/run1.bat")) << "the batch file is deleted";
  }
}

TEST_F(MakorWrapperTest, NoLogGivesNoOutput) {
  // The wrapper script is replaced by one that exits without writing a log. The run then gives
  // kWrapperNoOutput, even though a success text is expected.
  WriteFile("tools/makor-wrapper.sh", "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(RunMakorWrapper("run1", kWrapper, "Successfully transmitted!", "", nullptr), kWrapperNoOutput);
}

TEST_F(MakorWrapperTest, RefusedCommandLinesDoNotRun) {
  // Refused lines: a program other than the wrapper, the wrapper started through cmd.exe, the
  // wrapper followed by a command separator, command substitution, a pipe, a redirection or a
  // newline, and the empty line. Each must give kWrapperError.
  const std::string refused[] = {
      "/bin/touch ran.txt",
      "cmd.exe /c ERP\\MakorWrapper\\MakorAPIWrapper.exe",
      std::string(kWrapper) + " /S x; touch ran.txt",
      std::string(kWrapper) + " /S $(touch ran.txt)",
      std::string(kWrapper) + " /S `touch ran.txt`",
      std::string(kWrapper) + " /S x | touch ran.txt",
      std::string(kWrapper) + " /S x > ran.txt",
      std::string(kWrapper) + " /S x\ntouch ran.txt",
      "",
  };
  for (const std::string& line : refused) {
    EXPECT_EQ(RunMakorWrapper("run1", line, "Successfully transmitted!", "", nullptr), kWrapperError) << line;
  }
  // The run name becomes the batch file name, so a name with a path part is refused even when the
  // command line is good.
  EXPECT_EQ(RunMakorWrapper("../run1", kWrapper, "", "", nullptr), kWrapperError) << "run name with a path";
  // A missing ran.txt shows that no refused line ran a command. A missing logs folder shows that
  // the wrapper itself never started.
  EXPECT_FALSE(fs::Exists("ran.txt"));
  EXPECT_FALSE(fs::Exists("ERP/MakorWrapper/logs")) << "the wrapper never started";
}

TEST_F(MakorWrapperTest, WrapperTextMatchesIgnoringCaseAndSeparators) {
  WriteFile("canned.txt", "Successfully transmitted!\n");
  // A lower-case path ending in .EXE and a path with a doubled separator both still count as the
  // configured wrapper.
  for (const char* program : {"erp/makorwrapper/makorapiwrapper.EXE", "ERP//MakorWrapper\\MakorAPIWrapper.exe"}) {
    EXPECT_EQ(RunMakorWrapper("run1", std::string(program) + " /S x", "Successfully transmitted!", "", nullptr),
              kWrapperFound)
        << program;
  }
}

TEST_F(MakorWrapperTest, UnconfiguredWrapperIsRefused) {
  // An empty [PROGRAMS] section removes the wrapper from the loaded hosts. The run is then
  // refused, even though its log would show success.
  WriteFile("config/hosts.ini", "[PROGRAMS]\n");
  LoadHosts();
  WriteFile("canned.txt", "Successfully transmitted!\n");
  EXPECT_EQ(RunMakorWrapper("run1", kWrapper, "Successfully transmitted!", "", nullptr), kWrapperError);
}

TEST_F(MakorWrapperTest, UploadNamesTheItemAndKeepsBlanksInArguments) {
  struct Case {
    const char* path;
    const char* args;
  };
  const Case cases[] = {
      {"/srv/o\\logs\\makor_ID_1234.xml", "[/S] [/srv/o\\logs\\makor_ID_1234.xml] [a] [1234]"},
      {"/srv/o/logs/makor_SN 77.xml", "[/S] [/srv/o/logs/makor_SN 77.xml] [s] [SN 77]"},
      {"/srv/my logs\\other.v1.xml", "[/S] [/srv/my logs\\other.v1.xml] [s] [other.v1]"},
      {"plain", "[/S] [plain] [s] []"},
  };
  WriteFile("canned.txt", "Successfully transmitted!\n");
  for (const Case& c : cases) {
    EXPECT_EQ(MakorUpload(c.path), kWrapperFound) << c.path;
    EXPECT_NE(ReadFile("wrapper-args.txt").find(c.args), std::string::npos) << c.path;
  }
}

TEST_F(MakorWrapperTest, PasswordIsHiddenInTheLog) {
  WriteFile("canned.txt", "successfully updated\n");
  std::string output;
  // The quoted password must reach the wrapper as one argument, yet the server log shows only ****
  // after the user name and no part of the password.
  EXPECT_EQ(RunMakorWrapper("configure", std::string(kWrapper) + " /M operator \"s3cret word\"", "successfully updated",
                            "", &output),
            kWrapperFound);
  EXPECT_NE(output.find("[s3cret word]"), std::string::npos) << "the wrapper gets the password whole";
  std::string log = Log();
  EXPECT_NE(log.find("/M operator ****"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
}

TEST_F(MakorWrapperTest, ConcurrentRunsTakeTurns) {
  // Six threads start runs at the same time, and each expects its own bracketed name in its log.
  // All six getting kWrapperFound shows that no run read another run's log, and a missing
  // overlap.txt is taken to show that no two runs overlapped.
  constexpr int kRuns = 6;
  // The results vector is sized before any thread starts, so it never reallocates, and each thread
  // writes only its own element.
  std::vector<int> results(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([i, &results] {
      std::string name = "item" + std::to_string(i);
      results[i] = RunMakorWrapper(name, std::string(kWrapper) + " /S " + name, "[" + name + "]", "", nullptr);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(results[i], kWrapperFound) << "run " << i << " read its own log";
  EXPECT_FALSE(fs::Exists("overlap.txt"));
}

}  // namespace
