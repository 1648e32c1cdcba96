// A script saved from the Imaging panel under a new name, with Razor as the ERP: the image
// script option list goes to the Razor FTP server (pyftpdlib on loopback), its names
// XML-escaped.
#include <gtest/gtest.h>

#include "erp/erp_fixture.h"
#include "erp/ftp_peers.h"
#include "erp/register_erp.h"
#include "imaging/imaging_panel.h"
#include "platform/fs.h"
#include "profiles/profile_hooks.h"
#include "support/scripted_console.h"
#include "support/wait_until.h"

namespace {

constexpr const char* kRazorUser = "razor";
constexpr const char* kRazorWord = "Razor-Word5";

class ImagingRazorPeerTest : public ErpFolderTest {
 protected:
  void TearDown() override {
    // Resets the option-list hook to a no-op before the base teardown, so no later test publishes
    // through a hook left over from this one.
    GetProfileHooks().publish_option_list = [](OptionList) {};
    ErpFolderTest::TearDown();
  }
  ScriptedConsole console_;
  Peer razor_;
};

TEST_F(ImagingRazorPeerTest, ANewScriptUploadsTheImageScriptList) {
  // The test is skipped, not failed, where pyftpdlib is not available.
  if (!HavePyftpdlib()) GTEST_SKIP();
  fs::CreateDirectories("razor");
  // The server shares the local "razor" folder with these credentials, and a port of zero or less
  // means it did not start.
  const int port = StartPyftpd(razor_, "razor", {"--user", kRazorUser, "--password", kRazorWord});
  ASSERT_GT(port, 0);
  WriteHosts("RAZOR_FTP = \"127.0.0.1:" + std::to_string(port) + "\"\n");
  UseErp(kErpRazor, [](ErpWorking& w) {
    w.razor_user = kRazorUser;
    w.razor_password = kRazorWord;
  });
  RegisterErpDispatch();
  // The existing script's name contains '&', which the uploaded XML must carry escaped as
  // "R&amp;D".
  WriteFile("MERVO_override/WIM/Scripts/R&D.scr", "[SCRIPT]\r\nLINES   = 0\r\n");

  ASSERT_EQ(RunImagingPanelCommand("line_add", {{"command", "EXECUTE"}, {"source", "setup.exe /q"}}), "");
  ASSERT_EQ(RunImagingPanelCommand("script_save", {{"name", "final"}}), "");
  // The list holds two options, the newly saved "final" and the existing "R&D".
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>2</options>\n"
      "<option0>final</option0>\n<option1>R&amp;D</option1>\n";
  // The upload is not awaited by script_save, so the test polls first for the file and then for
  // its complete content, since it may still be partly written.
  ASSERT_TRUE(WaitUntil([&] { return fs::Exists("razor/Config/ImageScripts.xml"); })) << Log();
  EXPECT_TRUE(WaitUntil([&] { return ReadFile("razor/Config/ImageScripts.xml") == expected; }))
      << ReadFile("razor/Config/ImageScripts.xml");
}

}  // namespace
