// The "Get MERVOX" items against the test web server standing in for the maker's download
// server: both builds land in the override folder, only complete ones count, and without
// an override folder or a download server nothing is fetched.
#include "updates/get_mervox.h"

#include <vector>

#include "console/shell.h"
#include "console/shell_commands.h"
#include "platform/state.h"
#include "update_peer.h"

namespace {

// Gives each test a MERVO_override folder under the temp folder. Its path is stored in the shared
// state with backslashes and a trailing separator.
class GetMervoxTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    fs::CreateDirectories("MERVO_override");
    State().override_folder = folder_ + "\\MERVO_override\\";
  }
  void TearDown() override {
    // The override folder lives in process-wide state, so it is cleared before the base teardown;
    // otherwise later tests would still see it.
    State().override_folder.clear();
    UpdatePeerTest::TearDown();
  }

  // Both builds are saved as mervox.exe, and only the x86 or x64 subfolder tells them apart.
  std::string X86() { return ReadFile("MERVO_override/updates/x86/mervox.exe"); }
  std::string X64() { return ReadFile("MERVO_override/updates/x64/mervox.exe"); }
};

// Each menu command fetches two builds from its own server paths and reports them under its own
// box title.
TEST_F(GetMervoxTest, EachItemInstallsItsTwoBuilds) {
  struct Case {
    int command;
    const char* title;
    const char* x86;
    const char* x64;
  };
  const Case cases[] = {
      {4010, "Get MERVOX - Beta", "software/beta/mervox.exe", "software/beta/mervox_64.exe"},
      {10582, "Get MERVOX - Previous 1", "software/_mervox.exe", "software/_mervox_64.exe"},
      {10583, "Get MERVOX - Previous 2", "software/__mervox.exe", "software/__mervox_64.exe"},
  };
  // The seed grows by two each round, so every build differs from the other build and from the
  // previous case, and a file left from an earlier case cannot pass.
  int seed = 0;
  for (const Case& c : cases) {
    std::string x86 = Pattern(70000, ++seed);
    std::string x64 = Pattern(90000, ++seed);
    WriteFile(std::string("web/") + c.x86, x86);
    WriteFile(std::string("web/") + c.x64, x64);
    size_t logged_before = Log().size();
    // GetMervox returns how many of the two builds were installed.
    EXPECT_EQ(GetMervox(c.command), 2) << c.title;
    EXPECT_TRUE(X86() == x86) << c.title;
    EXPECT_TRUE(X64() == x64) << c.title;
    ASSERT_FALSE(console_.Boxes().empty());
    EXPECT_EQ(console_.Boxes().back().title, c.title);
    EXPECT_EQ(console_.Boxes().back().text, "MERVOX exes have been updated");
    // The log uses the word "BETA" for every item, the previous builds included. The search starts
    // at this case's log mark.
    EXPECT_NE(Log().find("\n2 BETA exes updated\n\n", logged_before), std::string::npos) << Log();
  }
  // One box per item, three in all.
  EXPECT_EQ(console_.Boxes().size(), 3u);
  // Only mervox.exe sits in the x86 folder, which shows that the server's file names, such as
  // _mervox.exe, are not kept.
  EXPECT_EQ(fs::ListSorted("MERVO_override/updates/x86"), std::vector<std::string>{"mervox.exe"});
}

// The server offers only the x86 build of "Previous 2". The result is 1, and the x64 copy already
// in place stays as it was.
TEST_F(GetMervoxTest, OnlyCompleteDownloadsCount) {
  WriteFile("web/software/__mervox.exe", Pattern(70000));
  WriteFile("MERVO_override/updates/x64/mervox.exe", "previous x64 build");
  EXPECT_EQ(GetMervox(10583), 1);
  EXPECT_TRUE(X86() == Pattern(70000));
  EXPECT_EQ(X64(), "previous x64 build");
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].text, "Problems downloading MERVOX exes.");
  EXPECT_NE(Log().find("\n1 BETA exes updated\n\n"), std::string::npos) << Log();
}

TEST_F(GetMervoxTest, WithoutAnOverrideFolderNothingIsFetched) {
  WriteFile("web/software/__mervox.exe", Pattern(70000));
  State().override_folder.clear();
  // Without an override folder, the result is -1, only a log line is written, no box is shown, and
  // no request mentions mervox.
  EXPECT_EQ(GetMervox(10583), -1);
  EXPECT_NE(Log().find("No override folder found\n"), std::string::npos);
  EXPECT_TRUE(console_.Boxes().empty());
  EXPECT_EQ(Requests().find("mervox"), std::string::npos) << Requests();
}

TEST_F(GetMervoxTest, WithoutADownloadServerTheBoxSaysSo) {
  WriteFile("web/software/beta/mervox.exe", Pattern(70000));
  // The new hosts.ini names SUPPORT_PAGES but no DOWNLOAD_SERVER. LoadHosts rereads it, so this
  // test runs without a download server.
  WriteFile("config/hosts.ini", "[HOSTS]\nSUPPORT_PAGES = \"127.0.0.1:9\"\n");
  LoadHosts();
  // The missing server is reported in a box under the item's title with -1, before any folder
  // under the override folder is created.
  EXPECT_EQ(GetMervox(4010), -1);
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "Get MERVOX - Beta");
  EXPECT_NE(console_.Boxes()[0].text.find("DOWNLOAD_SERVER in config/hosts.ini"), std::string::npos);
  EXPECT_EQ(Requests().find("mervox"), std::string::npos) << Requests();
  EXPECT_FALSE(fs::Exists("MERVO_override/updates"));
}

TEST_F(GetMervoxTest, TheMenuItemDownloadsOffTheConsoleThread) {
  WriteFile("web/software/beta/mervox.exe", Pattern(70000, 1));
  WriteFile("web/software/beta/mervox_64.exe", Pattern(90000, 2));
  // The menu commands must be registered before Dispatch can find 4010.
  RegisterShellCommands();
  // Dispatch returns as soon as the command is accepted, while the download goes on off the
  // console thread, so the test polls the log for up to 20 seconds.
  EXPECT_TRUE(GetShell().Dispatch(4010));
  int64_t started = SteadyNowMs();
  while (Log().find("BETA exes updated") == std::string::npos && SteadyNowMs() - started < 20000) ::usleep(20000);
  // The log line is written before the box is checked, and the streamed log is shown if the box
  // never came.
  ASSERT_EQ(console_.Boxes().size(), 1u) << Log();
  EXPECT_EQ(console_.Boxes()[0].text, "MERVOX exes have been updated");
  EXPECT_TRUE(X64() == Pattern(90000, 2));
}

}  // namespace
