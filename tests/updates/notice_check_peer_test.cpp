// The notice check of start-up, in the real server against the test web server standing in
// for the download server: a newer notice is downloaded, the updates window checked, and
// the operator asked to read it; an unchanged notice or no connection shows nothing.
#include <string>

#include "support/server_process.h"
#include "update_peer.h"

namespace {

constexpr const char* kReadIt =
    "MSGBOX: New NOTICE FILE! | Read the information in the new NOTICE file carefully before deciding if you wish "
    "to update at this time.\n";

class NoticeCheckTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    notice_ = Pattern(3000, 1);
    WriteFile("web/software/Notice_HBSERVER.txt", notice_);
    std::string test = "\xFF\xFE";
    for (char c : std::string("ZPX Network test file")) test += std::string(1, c) + '\0';
    WriteFile("web/software/HTTP_TEST.txt", test);
    WriteFile("srv/config/hosts.ini", ReadFile("config/hosts.ini"));
    WriteFile("srv/Notice.txt", "the notice of an earlier run");
  }

  std::string notice_;
};

TEST_F(NoticeCheckTest, ANewerNoticeIsDownloadedAndAnnounced) {
  WriteFile("web/software/boot_10_x64.wim", Pattern(5000, 2));
  ServerProcess server(folder_ + "/srv");
  ASSERT_TRUE(server.Started());
  ASSERT_TRUE(server.WaitForLog(kReadIt)) << server.Log();
  const std::string log = server.Log();
  EXPECT_NE(log.find("## CheckNoticeFile\n"), std::string::npos);
  EXPECT_NE(log.find("## ROZ_UPDATECreateWnd\n"), std::string::npos);
  // The window checks after the notice is in place: only the boot image is recommended.
  EXPECT_NE(log.find("Checking available downloads...\n"), std::string::npos);
  EXPECT_NE(log.find("1 updates recommended\n"), std::string::npos) << log;
  EXPECT_TRUE(ReadFile("srv/Notice_HBSERVER.txt") == notice_);
  EXPECT_FALSE(fs::Exists("srv/Notice.txt"));
  EXPECT_EQ(server.Stop(SIGTERM), 1);
}

TEST_F(NoticeCheckTest, AnUnchangedNoticeOrNoConnectionShowsNothing) {
  struct Case {
    const char* name;
    bool connected;
  };
  for (const Case c : {Case{"unchanged", true}, Case{"no connection", false}}) {
    WriteFile("srv/Notice_HBSERVER.txt", notice_);  // newer than the web copy, same size
    ::remove("srv/HBserver.log");
    WriteFile("srv/Notice.txt", "the notice of an earlier run");
    if (!c.connected) ::remove("web/software/HTTP_TEST.txt");
    ServerProcess server(folder_ + "/srv");
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
    const std::string log = server.Log();
    EXPECT_EQ(log.find("## CheckNoticeFile\n") != std::string::npos, c.connected) << c.name;
    EXPECT_EQ(log.find("## ROZ_UPDATECreateWnd\n"), std::string::npos) << c.name;
    EXPECT_EQ(log.find("New NOTICE FILE!"), std::string::npos) << c.name;
    EXPECT_EQ(fs::Exists("srv/Notice.txt"), !c.connected) << c.name;
    EXPECT_EQ(server.Stop(SIGTERM), 1) << c.name;
  }
}

}  // namespace
