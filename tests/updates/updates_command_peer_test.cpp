// hbserver updates, the real program, against the test web server standing in for the
// download server: the lines and status line as the window shows them, --apply with the
// recommended or the named rows, a name not listed, a failed row, the installer's run and a
// server without a connection.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/utf16_text.h"
#include "support/wait_until.h"
#include "update_peer.h"

namespace {

// The window's lines without client builds: the notice and boot_10_x64.wim newer on the web.
std::string ListedLines() {
  // The rows come in the window's order: the notice, six rows that are up to date,
  // boot_10_x64.wim, then five more.
  const char* const kUpToDate[] = {"HBwin.upd", "PXE_override.upd", "PXE_TFTP.upd", "boot_11_x64.wim",
                                   "boot_11_x64_base.wim", "boot_11_arm64.wim"};
  const char* const kAfter[] = {"boot_10_x64_oem.wim", "boot_10_x64_wifi.wim", "boot_10_x64_server.wim",
                                "boot_10_x64_minimal.wim", "boot_81_x86.wim"};
  // Each line has a three-character mark column ("*  " for a newer web copy, blanks otherwise),
  // the name padded to 28, a 12-wide column, and for newer rows the web date. Two rows are newer,
  // so the status line reads 2.
  std::string text = FormatText("*  %-28s %-12s -> %s\n", "Notice_HBSERVER.txt", "N/A", "03/12/2025");
  for (const char* name : kUpToDate) text += FormatText("   %-28s %-12s\n", name, "");
  text += FormatText("*  %-28s %-12s -> %s\n", "boot_10_x64.wim", "N/A", "03/12/2025");
  for (const char* name : kAfter) text += FormatText("   %-28s %-12s\n", name, "");
  return text + "2 updates recommended\n";
}

class UpdatesCommandTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    // The connection check is served by this UTF-16LE file; the last test removes it to make the
    // check fail.
    WriteFile("web/software/HTTP_TEST.txt", Utf16LeWithMark("ZPX Network test file"));
    notice_ = Pattern(3000, 1);
    wim_ = Pattern(5000, 2);
    WriteFile("web/software/Notice_HBSERVER.txt", notice_);
    WriteFile("web/software/boot_10_x64.wim", wim_);
    // The program runs with TZ=UTC.
    DateFile("web/software/Notice_HBSERVER.txt", true);
    DateFile("web/software/boot_10_x64.wim", true);
  }

  // Runs the command in the test's folder; stdout (and stderr with `with_errors`) in `out`.
  int Updates(const std::string& arguments, std::string& out, bool with_errors = false) {
    // HB_SLEEP_SCALE=0.1 is passed in the command's environment. Standard error is discarded
    // unless `with_errors` merges it into `out`.
    const std::string command = "TZ=UTC HB_SLEEP_SCALE=0.1 " + std::string(HB_BINARY_DIR) + "/src/hbserver updates --folder " + folder_ +
                                " " + arguments + (with_errors ? " 2>&1" : " 2>/dev/null");
    return RunCommand(command, out);
  }

  std::string notice_;
  std::string wim_;
};

TEST_F(UpdatesCommandTest, ListsTheRowsAndTheStatusLineAsTheWindowDoes) {
  std::string out;
  EXPECT_EQ(Updates("", out), 0);
  EXPECT_EQ(out, ListedLines());
  // Listing alone downloads nothing: neither the notice nor the TFTP folder appears.
  EXPECT_FALSE(fs::Exists("Notice_HBSERVER.txt"));
  EXPECT_FALSE(fs::Exists("TFTP"));
}

TEST_F(UpdatesCommandTest, ApplyDownloadsTheRecommendedOrTheNamedRows) {
  struct Case {
    const char* names;
    bool notice;
    bool wim;
    const char* progress;
  };
  // With no names, --apply downloads every recommended row. With a name, it downloads only that
  // row, even though the notice is also recommended.
  const Case cases[] = {
      {"", true, true, "Downloading Notice_HBSERVER.txt\nDownloading boot_10_x64.wim\n"},
      {"boot_10_x64.wim", false, true, "Downloading boot_10_x64.wim\n"},
  };
  for (const Case& c : cases) {
    ::remove("Notice_HBSERVER.txt");
    ::remove("TFTP/x64/sources/boot_10_x64.wim");
    std::string out;
    EXPECT_EQ(Updates(std::string("--apply ") + c.names, out), 0) << c.names;
    EXPECT_EQ(out, ListedLines() + c.progress + "Updates Complete\n") << c.names;
    EXPECT_EQ(ReadFile("Notice_HBSERVER.txt") == notice_, c.notice) << c.names;
    EXPECT_EQ(ReadFile("TFTP/x64/sources/boot_10_x64.wim") == wim_, c.wim) << c.names;
  }
}

TEST_F(UpdatesCommandTest, ANameNotListedDownloadsNothing) {
  std::string out;
  ASSERT_EQ(Updates("", out), 0);
  // How often a plain listing requested the wim. The refused --apply must request it the same
  // number of times again, so it compares the rows but downloads none of them, not even the row
  // that was named correctly.
  const int compared = Count(Requests(), "/software/boot_10_x64.wim");
  EXPECT_EQ(Updates("--apply boot_10_x64.wim mervox.exe", out, true), 1);
  EXPECT_NE(out.find("updates: no row named mervox.exe is listed; nothing was downloaded\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::Exists("TFTP"));
  EXPECT_EQ(Count(Requests(), "/software/boot_10_x64.wim"), 2 * compared) << Requests();
}

TEST_F(UpdatesCommandTest, ApplyWithNothingRecommendedCompletesAtOnce) {
  ::remove("web/software/Notice_HBSERVER.txt");
  ::remove("web/software/boot_10_x64.wim");
  std::string out;
  EXPECT_EQ(Updates("--apply", out), 0);
  EXPECT_NE(out.find("All files are up-to-date\nUpdates Complete\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::Exists("TFTP"));
}

TEST_F(UpdatesCommandTest, ARowThatCannotBeDownloadedFails) {
  std::string out;
  // boot_81_x86.wim is not in the web folder, so its download fails. The wim before it still
  // arrives, the progress lines are unchanged, and the exit status is 1.
  EXPECT_EQ(Updates("--apply boot_10_x64.wim boot_81_x86.wim", out), 1);
  EXPECT_EQ(out, ListedLines() + "Downloading boot_10_x64.wim\nDownloading boot_81_x86.wim\nUpdates Complete\n");
  EXPECT_TRUE(ReadFile("TFTP/x64/sources/boot_10_x64.wim") == wim_);
  EXPECT_FALSE(fs::Exists("TFTP/x86/sources/boot_81_x86.wim"));
}

TEST_F(UpdatesCommandTest, APackageRunsTheInstallerInsteadOfDownloading) {
  WriteFile("web/software/updates/HBwin.upd", Pattern(4000, 3));
  // The script writes its arguments to a temp file and then renames it, so the wait below never
  // reads a half-written file.
  WriteFile("tools/installer.sh", "#!/bin/sh\necho \"$@\" > installer.tmp && mv installer.tmp installer_args.txt\n");
  ::chmod("tools/installer.sh", 0755);
  // The installer's path is read from [PROGRAMS] in hosts.ini.
  WriteFile("config/hosts.ini", ReadFile("config/hosts.ini") + "[PROGRAMS]\nINSTALLER = \"tools/installer.sh\"\n");
  std::string out;
  // The exit status is 1 here even though Setup is started.
  EXPECT_EQ(Updates("--apply HBwin.upd", out), 1);
  EXPECT_NE(out.find("\nUpdates Complete\nInstalling updates via Setup\n"), std::string::npos) << out;
  // The installer may finish after the command returns, so the test polls for its output.
  ASSERT_TRUE(WaitUntil([&] { return fs::Exists("installer_args.txt"); }));
  EXPECT_EQ(ReadFile("installer_args.txt"), "-relaunch " + std::string(HB_BINARY_DIR) + "/src/hbserver\n");
  // The package is handed to the installer and is not saved under updates/.
  EXPECT_FALSE(fs::Exists("updates/HBwin.upd"));
  EXPECT_NE(Log().find("Launching Setup to install program updates\n"), std::string::npos) << Log();

  // An installer that cannot be started is said so, not claimed as an install.
  ::remove("installer_args.txt");
  ::chmod("tools/installer.sh", 0644);
  EXPECT_EQ(Updates("--apply HBwin.upd", out), 1);
  EXPECT_NE(out.find("\nUpdates Complete\nSetup could not be started (see HBserver.log).\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Installing updates via Setup"), std::string::npos) << out;
  EXPECT_NE(Log().find("Can not start the installer "), std::string::npos) << Log();
  EXPECT_FALSE(fs::Exists("installer_args.txt"));
}

TEST_F(UpdatesCommandTest, WithoutAConnectionTheBoxGoesToStandardError) {
  ::remove("web/software/HTTP_TEST.txt");
  std::string out;
  // The message box's text goes only to standard error, so standard output alone is empty.
  EXPECT_EQ(Updates("--apply", out), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Updates("--apply", out, true), 1);
  EXPECT_EQ(out,
            "No Internet Connection: You must be connected to the internet in order to check for updates.  Please make "
            "connect your computer to the internet and restart the application\n");
  EXPECT_FALSE(fs::Exists("Notice_HBSERVER.txt"));
}

}  // namespace
