// The updates window's model against the test web server standing in for the download
// server: the listed rows with the newer ones chosen, Update on its worker with the files in
// place and the boot files reloaded, the ignore list, the menu command with and without a
// connection, and start-up closing a window that recommends nothing.
#include "updates/updates_window.h"

#include <atomic>
#include <set>

#include "console/panels.h"
#include "console/updates_window_panel.h"
#include "foundation/parts.h"
#include "support/wait_until.h"
#include "update_peer.h"
#include "updates/register_updates.h"
#include "updates/updates_settings.h"

namespace {

constexpr const char* kAvailable = "* Downloads are available\r\nSelected entries will be updated.";
constexpr size_t kNoticeLine = 0;
constexpr size_t kWimLine = 7;  // boot_10_x64.wim, the eighth row without client builds

PanelField Field(const std::string& key) {
  for (const PanelField& f : UpdatesWindowFields()) {
    if (f.key == key) return f;
  }
  return {};
}

class UpdatesWindowTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    notice_ = Pattern(3000, 1);
    wim_ = Pattern(5000, 2);
    WriteFile("web/software/Notice_HBSERVER.txt", notice_);
    WriteFile("web/software/boot_10_x64.wim", wim_);
    LoadUpdatesSettings();
    reloads_ = 0;
    GetParts().reload_tftp_cache = [this] { ++reloads_; };
  }
  void TearDown() override {
    CloseUpdatesWindow();
    GetParts().reload_tftp_cache = [] {};
    UpdatePeerTest::TearDown();
  }

  // Waits for the list to be shown again after a check on the window's worker.
  bool Listed() {
    return WaitUntil([] { return Field("update").enabled && Field("message").value == kAvailable; });
  }
  static std::string Run(const std::string& button) { return RunUpdatesWindowCommand("run", {{"button", button}}); }
  static std::string Choose(const std::string& value) {
    return RunUpdatesWindowCommand("set", {{"key", "downloads"}, {"value", value}});
  }

  std::string notice_;
  std::string wim_;
  std::atomic<int> reloads_{0};
};

TEST_F(UpdatesWindowTest, ListsEveryRowWithTheNewerOnesChosen) {
  EXPECT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_TRUE(UpdatesWindowOpen());
  EXPECT_EQ(Field("message").value, kAvailable);
  const PanelField list = Field("downloads");
  ASSERT_EQ(list.choices.size(), 13u);
  EXPECT_EQ(list.choices[kNoticeLine], FormatText("*  %-28s %-12s -> %s", "Notice_HBSERVER.txt", "N/A", "03/12/2025"));
  EXPECT_EQ(list.choices[1], FormatText("   %-28s %-12s", "HBwin.upd", ""));
  EXPECT_EQ(list.choices[kWimLine], FormatText("*  %-28s %-12s -> %s", "boot_10_x64.wim", "N/A", "03/12/2025"));
  EXPECT_EQ(list.value, "0,7");
  EXPECT_TRUE(list.enabled);
  EXPECT_EQ(Field("status").value, "2 updates recommended");
  EXPECT_EQ(Field("update").label, "Update");
  EXPECT_EQ(Field("ignore").label, "Ignore Selected");
  EXPECT_EQ(Field("close").label, "Close");

  RegisterUpdatesWindowPanel();
  const std::string json = PanelJson(kUpdatesWindowName);
  EXPECT_NE(json.find("\"title\":\"Product Updates Are Available\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"closed\":false"), std::string::npos) << json;
  EXPECT_EQ(Choose("13"), "no such entry");
  EXPECT_EQ(Run("close"), "");
  EXPECT_FALSE(UpdatesWindowOpen());
  EXPECT_NE(PanelJson(kUpdatesWindowName).find("\"closed\":true"), std::string::npos);
  EXPECT_EQ(Run("update"), "The window is closed.");
}

TEST_F(UpdatesWindowTest, UpdateDownloadsTheChosenRowsThenReloadsTheBootFilesAndCloses) {
  // Long enough for the last texts to be seen before the window closes.
  SetSleepScale(0.25);
  ASSERT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_EQ(Choose(std::to_string(kWimLine)), "");
  ASSERT_EQ(Run("update"), "");
  std::set<std::string> shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown.insert(Field("message").value);
    return !UpdatesWindowOpen();
  }, 20000));
  EXPECT_TRUE(shown.count("Updates Complete")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(ReadFile("TFTP/x64/sources/boot_10_x64.wim") == wim_);
  EXPECT_FALSE(fs::Exists("Notice_HBSERVER.txt"));
  EXPECT_EQ(reloads_.load(), 1);
}

TEST_F(UpdatesWindowTest, IgnoreSelectedThenClearIgnored) {
  ASSERT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_EQ(Choose(std::to_string(kNoticeLine)), "");
  ASSERT_EQ(Run("ignore"), "");
  ASSERT_TRUE(WaitUntil([] { return Field("status").value == "1 updates recommended  / 1 ignored"; }));
  ASSERT_TRUE(Listed());
  EXPECT_EQ(GetUpdatesSettings().ignored, std::vector<std::string>{"Notice_HBSERVER.txt"});
  EXPECT_NE(ReadFile("config/Updates.ini").find("Notice_HBSERVER.txt"), std::string::npos);
  EXPECT_EQ(Field("ignore").label, "Clear Ignored");
  EXPECT_EQ(Field("downloads").value, std::to_string(kWimLine));  // ignored: listed as newer, not chosen
  EXPECT_EQ(Field("downloads").choices[kNoticeLine].substr(0, 3), "*  ");

  ASSERT_EQ(Run("ignore"), "");
  ASSERT_TRUE(WaitUntil([] { return Field("status").value == "2 updates recommended"; }));
  ASSERT_TRUE(Listed());
  EXPECT_TRUE(GetUpdatesSettings().ignored.empty());
  EXPECT_EQ(Field("ignore").label, "Ignore Selected");
  EXPECT_EQ(Field("downloads").value, "0,7");
}

TEST_F(UpdatesWindowTest, TheMenuChecksOnAWorkerOnlyWithAConnection) {
  ResetInternetAccess();
  CheckForUpdatesCommand();
  EXPECT_FALSE(UpdatesWindowOpen());
  ASSERT_EQ(console_.Boxes().size(), 1u);
  EXPECT_EQ(console_.Boxes()[0].title, "No Internet Connection");
  EXPECT_EQ(console_.Boxes()[0].text,
            "You must be connected to the internet in order to check for updates.  Please make connect your "
            "computer to the internet and restart the application");

  TestForInternetConnection(true);
  CheckForUpdatesCommand();
  EXPECT_TRUE(UpdatesWindowOpen());
  ASSERT_TRUE(Listed());
  EXPECT_EQ(Field("status").value, "2 updates recommended");
}

TEST_F(UpdatesWindowTest, StartUpClosesAWindowThatRecommendsNothing) {
  struct Case {
    bool wim_on_the_web;
    bool open;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    ::remove("web/software/Notice_HBSERVER.txt");
    if (!c.wim_on_the_web) ::remove("web/software/boot_10_x64.wim");
    Parts parts;
    RegisterUpdates(parts);
    parts.open_updates_window();
    EXPECT_EQ(UpdatesWindowOpen(), c.open) << c.wim_on_the_web;
    CloseUpdatesWindow();
    WriteFile("web/software/boot_10_x64.wim", wim_);
  }
}

}  // namespace
