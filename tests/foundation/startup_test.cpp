/*
 * Checks startup file chores in the test folder, with TZ set to UTC so times format the same
 * everywhere. RotateLog names the log copy by month, day and time and adds _2, _3 rather than
 * replace a copy. PurgeLogCopies deletes old HBserver_ copies in the top folder only.
 * FindOverrideFolder looks beside the server folder, and ClientUpdateWarning checks the client
 * build in the override folder.
 */
#include "foundation/startup.h"

#include <sys/stat.h>
#include <utime.h>

#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

constexpr std::time_t kMarch13At0905 = 1741856700;  // UTC

class StartupTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("TZ", "UTC", 1);
    tzset();
  }
  // Writes the file, then sets its access and modification times to seconds before now.
  void Age(const std::string& name, std::time_t now, std::time_t seconds) {
    WriteFile(name, "x");
    struct utimbuf times {now - seconds, now - seconds};
    ASSERT_EQ(::utime(name.c_str(), &times), 0);
  }
};

TEST_F(StartupTest, RotationNamesTheCopyByDateAndNeverReplacesOne) {
  WriteFile("HBserver.log", "run 1");
  EXPECT_EQ(RotateLog(kMarch13At0905), "HBserver_03-13_0905.log");
  WriteFile("HBserver.log", "run 2");
  EXPECT_EQ(RotateLog(kMarch13At0905), "HBserver_03-13_0905_2.log");
  WriteFile("HBserver.log", "run 3");
  EXPECT_EQ(RotateLog(kMarch13At0905), "HBserver_03-13_0905_3.log");
  EXPECT_EQ(ReadFile("HBserver_03-13_0905.log"), "run 1");
  EXPECT_EQ(ReadFile("HBserver_03-13_0905_2.log"), "run 2");
  EXPECT_EQ(ReadFile("HBserver_03-13_0905_3.log"), "run 3");
  EXPECT_EQ(RotateLog(kMarch13At0905), "") << "no log to rotate";
}

// Only the 15-day HBserver_ copy goes; the 13-day one is newer than the cutoff. The .ini, the live
// log, a name not starting with HBserver_ and a copy in a subfolder are kept whatever their age.
TEST_F(StartupTest, PurgeDeletesOnlyOldLogCopies) {
  const std::time_t now = kMarch13At0905;
  const std::time_t day = 86400;
  Age("HBserver_02-26_0800.log", now, 15 * day);
  Age("HBserver_02-28_0800.log", now, 13 * day);
  Age("HBserver_backup.ini", now, 30 * day);
  Age("HBserver.log", now, 30 * day);
  Age("other_HBserver_01-01_0000.log", now, 30 * day);
  fs::CreateDirectories("sub");
  Age("sub/HBserver_01-01_0000.log", now, 30 * day);
  EXPECT_EQ(PurgeLogCopies(now), 1);
  EXPECT_EQ(fs::ListSorted("."), (std::vector<std::string>{"HBserver.log", "HBserver_02-28_0800.log",
                                                           "HBserver_backup.ini", "other_HBserver_01-01_0000.log",
                                                           "sub"}));
  EXPECT_TRUE(fs::Exists("sub/HBserver_01-01_0000.log"));
}

// The folder counts only when it holds OVERRIDE_TARGET. The result uses backslashes and ends in
// one, whether the server path ends in a slash, a backslash or neither.
TEST_F(StartupTest, OverrideFolderIsBesideTheServerFolder) {
  fs::CreateDirectories("HBserver");
  std::string server = folder_ + "/HBserver";
  EXPECT_EQ(FindOverrideFolder(server), "");
  fs::CreateDirectories("MERVO_override");
  EXPECT_EQ(FindOverrideFolder(server), "") << "the folder alone is not enough";
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  EXPECT_EQ(FindOverrideFolder(server), folder_ + "\\MERVO_override\\");
  EXPECT_EQ(FindOverrideFolder(server + "/"), folder_ + "\\MERVO_override\\");
  EXPECT_EQ(FindOverrideFolder(folder_ + "\\HBserver\\"), folder_ + "\\MERVO_override\\");
}

// No warning without mervox.exe. With it, a missing KQRValidate.exe or a 12345-byte one gives a
// warning, and a 201216-byte one gives none.
TEST_F(StartupTest, ClientUpdateWarnings) {
  const std::string dir = folder_ + "\\MERVO_override\\";
  EXPECT_EQ(ClientUpdateWarning(dir), "") << "no client build, no check";
  WriteFile("MERVO_override/updates/x64/mervox.exe", "exe");
  EXPECT_EQ(ClientUpdateWarning(dir),
            "MERVO_override.upd needs to be updated to get the current KQRValidate.  Please exit then run "
            "C:\\HBserver\\setup.exe");
  WriteFile("MERVO_override/updates/x64/KQRValidate.exe", std::string(12345, 'k'));
  EXPECT_NE(ClientUpdateWarning(dir), "");
  WriteFile("MERVO_override/updates/x64/KQRValidate.exe", std::string(201216, 'k'));
  EXPECT_EQ(ClientUpdateWarning(dir), "") << "a client build created today is current";
}

}  // namespace
