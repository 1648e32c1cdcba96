// The updates window's model against the test web server standing in for the download
// server: the listed rows with the newer ones chosen, Update on its worker with the files in
// place and the boot files reloaded, the ignore list, the menu command with and without a
// connection, and start-up closing a window that recommends nothing.
#include "updates/updates_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "console/panels.h"
#include "console/updates_window_panel.h"
#include "foundation/parts.h"
#include "platform/service.h"
#include "platform/state.h"
#include "support/wait_until.h"
#include "update_peer.h"
#include "updates/register_updates.h"
#include "updates/updates_settings.h"

namespace {

// The window's message while the list is shown with downloads available; Listed waits for it.
constexpr const char* kAvailable = "* Downloads are available\r\nSelected entries will be updated.";
// The notice is the first row.
constexpr size_t kNoticeLine = 0;
constexpr size_t kWimLine = 7;  // boot_10_x64.wim, the eighth row without client builds

// Reads the panel's fields afresh on each call and returns an empty field when the key is absent,
// so tests can poll it from any thread.
PanelField Field(const std::string& key) {
  for (const PanelField& f : UpdatesWindowFields()) {
    if (f.key == key) return f;
  }
  return {};
}

// Records the window's message each time the page is told the window changed, and may act
// on a message as it comes (on the window's worker).
class RecordingConsole : public ScriptedConsole {
 public:
  // Only the updates window counts. The message is read on the notifying thread, and a repeat of
  // the last recorded message is not recorded again.
  void PanelChanged(const std::string& panel) override {
    if (panel != kUpdatesWindowName) return;
    const std::string message = Field("message").value;
    // The callback is copied under the lock and called after the lock is released, so it can call
    // back into the window or into OnMessage without blocking on mutex_.
    std::function<void(const std::string&)> act;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (messages_.empty() || messages_.back() != message) messages_.push_back(message);
      act = on_message_;
    }
    if (act) act(message);
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  void OnMessage(std::function<void(const std::string&)> act) {
    std::lock_guard<std::mutex> lock(mutex_);
    on_message_ = std::move(act);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::function<void(const std::string&)> on_message_;
};

class UpdatesWindowTest : public UpdatePeerTest {
 protected:
  void SetUp() override {
    UpdatePeerTest::SetUp();
    SetConsole(&recording_);
    notice_ = Pattern(3000, 1);
    wim_ = Pattern(5000, 2);
    WriteFile("web/software/Notice_HBSERVER.txt", notice_);
    WriteFile("web/software/boot_10_x64.wim", wim_);
    // Dated in local time, unlike the command test, which runs under TZ=UTC.
    DateFile("web/software/Notice_HBSERVER.txt");
    DateFile("web/software/boot_10_x64.wim");
    LoadUpdatesSettings();
    reloads_ = 0;
    // Replaced by a counter so that reloading the boot files can be counted.
    GetParts().reload_tftp_cache = [this] { ++reloads_; };
  }
  void TearDown() override {
    // The worker speaks to the console: it ends before the console goes.
    EXPECT_TRUE(UpdatesWindowService().Join(std::chrono::seconds(20)));
    // The callback is cleared and the stop flag reset so no test code runs after the test and the
    // next test starts with the server not ending.
    recording_.OnMessage(nullptr);
    State().stop.store(false);
    CloseUpdatesWindow();
    GetParts().reload_tftp_cache = [] {};
    SetConsole(&console_);
    UpdatePeerTest::TearDown();
  }

  // Waits for the list to be shown again after a check on the window's worker.
  bool Listed() {
    // Waits until the Update button is enabled and the available message is shown.
    return WaitUntil([] { return Field("update").enabled && Field("message").value == kAvailable; });
  }
  // Run presses a button by name. Choose sets the downloads selection to a comma list of row
  // indexes, such as "0,7".
  static std::string Run(const std::string& button) { return RunUpdatesWindowCommand("run", {{"button", button}}); }
  static std::string Choose(const std::string& value) {
    return RunUpdatesWindowCommand("set", {{"key", "downloads"}, {"value", value}});
  }

  // Waits for the worker's end: the downloads' job has returned.
  static bool WorkerEnded() { return UpdatesWindowService().Join(std::chrono::seconds(20)); }

  RecordingConsole recording_;
  std::string notice_;
  std::string wim_;
  std::atomic<int> reloads_{0};
};

TEST_F(UpdatesWindowTest, ListsEveryRowWithTheNewerOnesChosen) {
  // Returns the number of recommended rows, 2 here.
  EXPECT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_TRUE(UpdatesWindowOpen());
  EXPECT_EQ(Field("message").value, kAvailable);
  const PanelField list = Field("downloads");
  // Thirteen rows: the notice, six up to date, the wim and five more.
  ASSERT_EQ(list.choices.size(), 13u);
  EXPECT_EQ(list.choices[kNoticeLine], FormatText("*  %-28s %-12s -> %s", "Notice_HBSERVER.txt", "N/A", "03/12/2025"));
  EXPECT_EQ(list.choices[1], FormatText("   %-28s %-12s", "HBwin.upd", ""));
  EXPECT_EQ(list.choices[kWimLine], FormatText("*  %-28s %-12s -> %s", "boot_10_x64.wim", "N/A", "03/12/2025"));
  // The two newer rows, 0 and 7, are chosen by default.
  EXPECT_EQ(list.value, "0,7");
  EXPECT_TRUE(list.enabled);
  EXPECT_EQ(Field("status").value, "2 updates recommended");
  EXPECT_EQ(Field("update").label, "Update");
  EXPECT_EQ(Field("ignore").label, "Ignore Selected");
  EXPECT_EQ(Field("close").label, "Close");

  // After registration the panel can be read as JSON. The index 13 is past the last row and is
  // refused.
  RegisterUpdatesWindowPanel();
  const std::string json = PanelJson(kUpdatesWindowName);
  EXPECT_NE(json.find("\"title\":\"Product Updates Are Available\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"closed\":false"), std::string::npos) << json;
  EXPECT_EQ(Choose("13"), "no such entry");
  EXPECT_EQ(Run("close"), "");
  EXPECT_FALSE(UpdatesWindowOpen());
  EXPECT_NE(PanelJson(kUpdatesWindowName).find("\"closed\":true"), std::string::npos);
  // Once the window is closed, a button returns a message instead of acting.
  EXPECT_EQ(Run("update"), "The window is closed.");
}

TEST_F(UpdatesWindowTest, UpdateDownloadsTheChosenRowsThenReloadsTheBootFilesAndCloses) {
  ASSERT_EQ(OpenUpdatesWindow(), 2);
  // Only the wim is chosen, so the notice stays where it is although it is newer.
  ASSERT_EQ(Choose(std::to_string(kWimLine)), "");
  ASSERT_EQ(Run("update"), "");
  ASSERT_TRUE(WorkerEnded());
  EXPECT_FALSE(UpdatesWindowOpen());
  EXPECT_TRUE(ReadFile("TFTP/x64/sources/boot_10_x64.wim") == wim_);
  EXPECT_FALSE(fs::Exists("Notice_HBSERVER.txt"));
  EXPECT_EQ(reloads_.load(), 1);
  // Each step's text in turn, the transfer's progress under the row's name.
  std::vector<std::string> shown = recording_.Messages();
  const std::vector<std::string> steps = {"Downloading boot_10_x64.wim", "Downloading boot_10_x64.wim\r\n100.00 %",
                                          "Updates Complete"};
  // Other messages may come in between. Each step is searched from where the last one was found,
  // so only their order is checked.
  auto at = shown.begin();
  for (const std::string& step : steps) {
    at = std::find(at, shown.end(), step);
    ASSERT_NE(at, shown.end()) << step << " in " << ::testing::PrintToString(shown);
  }
  const std::string log = Log();
  const size_t downloading = log.find("Updates window: Downloading boot_10_x64.wim\n");
  ASSERT_NE(downloading, std::string::npos) << log;
  EXPECT_NE(log.find("Updates window: Updates Complete\n", downloading), std::string::npos) << log;
  EXPECT_EQ(recording_.Status(), "");  // the progress went to the window
}

TEST_F(UpdatesWindowTest, AServerThatBeginsToEndStartsNoFurtherRow) {
  ASSERT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_EQ(Choose("0,7"), "");
  // The server begins to end while the first row is downloaded.
  recording_.OnMessage([](const std::string& message) {
    // Runs on the worker when the first row's message appears, and sets the stop flag while that
    // row is being fetched.
    if (message == "Downloading Notice_HBSERVER.txt") State().stop.store(true);
  });
  ASSERT_EQ(Run("update"), "");
  ASSERT_TRUE(WorkerEnded());
  // Nothing follows the first row's message. Neither file arrives, nothing is reloaded, and no
  // file starting with ".Notice_HBSERVER.txt." is left in the folder.
  EXPECT_EQ(recording_.Messages().back(), "Downloading Notice_HBSERVER.txt");
  EXPECT_FALSE(fs::Exists("Notice_HBSERVER.txt"));
  EXPECT_FALSE(fs::Exists("TFTP"));
  EXPECT_EQ(reloads_.load(), 0);
  for (const std::string& name : fs::ListSorted(".")) EXPECT_NE(name.rfind(".Notice_HBSERVER.txt.", 0), 0u) << name;
  EXPECT_NE(Log().find("Updates window: stopped, the server is ending\n"), std::string::npos) << Log();
}

TEST_F(UpdatesWindowTest, OpeningWhileTheWorkerIsBusyChecksNothingAndStartUpKeepsTheWindow) {
  ASSERT_EQ(OpenUpdatesWindow(), 2);
  ASSERT_EQ(Choose(std::to_string(kNoticeLine)), "");
  Parts parts;
  RegisterUpdates(parts);
  // RegisterUpdates lists the window's service among the parts' services.
  EXPECT_NE(std::find(parts.services.begin(), parts.services.end(), &UpdatesWindowService()), parts.services.end());
  // The operator's check is under way (its list still empty) when start-up opens the window.
  std::atomic<bool> entered{false};
  std::atomic<int> opened{0};
  std::atomic<bool> open_after{false};
  recording_.OnMessage([&](const std::string& message) {
    // Acts once, through the exchange, when the worker reports its check. Opening the window at
    // that point returns -1 and checks nothing, and the start-up hook leaves the window open.
    if (message != "Checking available downloads...\n" || entered.exchange(true)) return;
    opened = OpenUpdatesWindow();
    parts.open_updates_window();
    open_after = UpdatesWindowOpen();
  });
  // Ignoring with the notice chosen starts the check on the worker, and the callback above catches
  // it.
  ASSERT_EQ(Run("ignore"), "");
  ASSERT_TRUE(Listed());
  EXPECT_EQ(opened.load(), -1);
  EXPECT_TRUE(open_after.load());
  EXPECT_TRUE(UpdatesWindowOpen());
  // The status adds the ignored count after two spaces and a slash.
  EXPECT_EQ(Field("status").value, "1 updates recommended  / 1 ignored");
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
  // The ignored row still carries the newer mark.
  EXPECT_EQ(Field("downloads").choices[kNoticeLine].substr(0, 3), "*  ");

  // The same button, now labelled "Clear Ignored", empties the list and checks again.
  ASSERT_EQ(Run("ignore"), "");
  ASSERT_TRUE(WaitUntil([] { return Field("status").value == "2 updates recommended"; }));
  ASSERT_TRUE(Listed());
  EXPECT_TRUE(GetUpdatesSettings().ignored.empty());
  EXPECT_EQ(Field("ignore").label, "Ignore Selected");
  EXPECT_EQ(Field("downloads").value, "0,7");
}

TEST_F(UpdatesWindowTest, TheMenuChecksOnAWorkerOnlyWithAConnection) {
  // With no connection tested, the menu command shows one box and opens no window.
  ResetInternetAccess();
  CheckForUpdatesCommand();
  EXPECT_FALSE(UpdatesWindowOpen());
  ASSERT_EQ(recording_.Boxes().size(), 1u);
  EXPECT_EQ(recording_.Boxes()[0].title, "No Internet Connection");
  EXPECT_EQ(recording_.Boxes()[0].text,
            "You must be connected to the internet in order to check for updates.  Please make connect your "
            "computer to the internet and restart the application");

  TestForInternetConnection(true);
  // With a connection, the window opens at once and the check runs on a worker, so the test waits
  // for the list.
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
  // The notice is removed from the web in both cases. Without the wim nothing is recommended and
  // start-up closes the window; with it the window stays open.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    ::remove("web/software/Notice_HBSERVER.txt");
    if (!c.wim_on_the_web) ::remove("web/software/boot_10_x64.wim");
    Parts parts;
    RegisterUpdates(parts);
    parts.open_updates_window();
    EXPECT_EQ(UpdatesWindowOpen(), c.open) << c.wim_on_the_web;
    CloseUpdatesWindow();
    // Puts the wim back in the web folder for the next case.
    WriteFile("web/software/boot_10_x64.wim", wim_);
  }
}

}  // namespace
