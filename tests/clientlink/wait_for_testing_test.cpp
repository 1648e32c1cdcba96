// The wait-for-testing poller with the test web server and the reports replaced by
// recorders: which systems leave the list, which get reports, which documents are deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include "clientlink/services.h"
#include "clientlink/wait_for_testing.h"
#include "platform/clock.h"
#include "support/temp_folder.h"

namespace {

// Replaces the client link services with recorders and restores the saved copy in TearDown, so
// other tests see the originals. SetSleepScale(0.01) shortens the poller's waits and is put back
// to 1.0 afterwards.
class WaitForTestingTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    saved_ = GetClientLinkServices();
    SetSleepScale(0.01);
    ClientLinkServices& s = GetClientLinkServices();
    s.test_web_account = [] { return std::string("acct"); };
    s.test_web_access_word = [] { return std::string("abcde"); };
    // Every path asked for is recorded. Returning false stands for a system whose results are not
    // posted yet.
    s.download_test_document = [this](const std::string& path, std::string& body) {
      requested_.push_back(path);
      auto found = documents_.find(path);
      if (found == documents_.end()) return false;
      body = found->second;
      return true;
    };
    // Documents here are "KEY=value;" lists.
    s.json_value = [](const std::string& body, const std::string& key) {
      size_t at = body.find(key + "=");
      if (at == std::string::npos) return std::string();
      at += key.size() + 1;
      // The value runs to the next ';'. Without one, find gives npos and substr takes the rest of
      // the body. "MIC=pass;SPK=pass;" with key "SPK" gives "pass".
      return body.substr(at, body.find(';', at) - at);
    };
    s.delete_test_document = [this](const std::string& path) { deleted_.push_back(path); };
    s.generate_system_report = [this](const WaitForTestingEntry& e) { reports_.push_back(e); };
  }
  void TearDown() override {
    GetClientLinkServices() = saved_;
    SetSleepScale(1.0);
    TempFolderTest::TearDown();
  }
  static WaitForTestingEntry Entry(const std::string& serial) {
    WaitForTestingEntry e;
    e.serial = serial;
    return e;
  }
  static bool Waiting(const std::string& serial) {
    // Reads the current list each time, so a check made after a poll sees its removals.
    std::vector<WaitForTestingEntry> list = WaitForTestingList();
    return std::any_of(list.begin(), list.end(), [&](const WaitForTestingEntry& e) { return e.serial == serial; });
  }

  ClientLinkServices saved_;
  std::map<std::string, std::string> documents_;
  std::vector<std::string> requested_, deleted_;
  std::vector<WaitForTestingEntry> reports_;
  // stop_ stays false, and each PollWaitForTesting call makes one pass over the list. Two calls
  // give exactly two requests for NONE1.
  std::atomic<bool> stop_{false};
};

TEST_F(WaitForTestingTest, ResultsEndTheWaitAndOnlyCompleteOnesAreDeleted) {
  AddWaitForTesting(Entry("FULL1"));
  AddWaitForTesting(Entry("PART1"));
  AddWaitForTesting(Entry("NONE1"));
  documents_["/acct/FULL1.json"] = "MIC=pass;SPK=pass;WEBCAM=fail;";
  documents_["/acct/PART1.json"] = "MIC=pass;SPK=pass;";
  // FULL1 carries all three results and PART1 lacks WEBCAM. Both get reports and leave the list,
  // but only the complete one has its document deleted.
  PollWaitForTesting(stop_);

  EXPECT_FALSE(Waiting("FULL1"));
  EXPECT_FALSE(Waiting("PART1"));
  EXPECT_TRUE(Waiting("NONE1"));  // no document yet: asked again next round
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].serial, "FULL1");
  EXPECT_EQ(reports_[0].webcam, "fail");
  EXPECT_EQ(reports_[0].results_complete, 1);
  EXPECT_EQ(reports_[1].results_complete, 0);
  // The delete request carries the account path, the file name and the access word from the
  // services above.
  EXPECT_EQ(deleted_, std::vector<std::string>{"/acct/delete_file.php?FILE=FULL1.json&PW=abcde"});
  EXPECT_NE(ReadFile("HBserver.log").find("FULL1 HTTP_ParseWebBasedTestData() completed\n"), std::string::npos);

  PollWaitForTesting(stop_);
  EXPECT_TRUE(Waiting("NONE1"));
  EXPECT_EQ(std::count(requested_.begin(), requested_.end(), "/acct/NONE1.json"), 2);
}

// A report may take long: sessions adding systems meanwhile are not held up by the poller.
TEST_F(WaitForTestingTest, SystemsCanBeAddedWhileAReportIsMade) {
  AddWaitForTesting(Entry("SLOW1"));
  documents_["/acct/SLOW1.json"] = "MIC=pass;SPK=pass;WEBCAM=pass;";
  std::future_status added = std::future_status::timeout;
  // The report hook adds another system from a second thread and waits up to 10 s. If the poller
  // held the list while reporting, the add would block and `added` would stay timeout.
  GetClientLinkServices().generate_system_report = [&](const WaitForTestingEntry&) {
    std::future<void> adding = std::async(std::launch::async, [] { AddWaitForTesting(Entry("LATE1")); });
    added = adding.wait_for(std::chrono::seconds(10));
  };
  PollWaitForTesting(stop_);
  EXPECT_EQ(added, std::future_status::ready);
  EXPECT_TRUE(Waiting("LATE1"));
  EXPECT_FALSE(Waiting("SLOW1"));
}

TEST_F(WaitForTestingTest, OversizeDocumentIsRefusedAndTheSerialIsEncoded) {
  AddWaitForTesting(Entry("../x y"));
  // The serial's '/' and space are percent-encoded in the requested path. The document is just
  // over 5000 bytes and gets no report, so the system stays waiting.
  documents_["/acct/..%2Fx%20y.json"] = "MIC=" + std::string(5000, 'a') + ";";
  PollWaitForTesting(stop_);
  EXPECT_TRUE(Waiting("../x y"));
  EXPECT_TRUE(reports_.empty());
  EXPECT_NE(std::find(requested_.begin(), requested_.end(), "/acct/..%2Fx%20y.json"), requested_.end());
}

}  // namespace
