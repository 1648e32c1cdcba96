/*
 * Runs SheetColumnNames against a local web peer that serves each file under "web" as one sheet's
 * JSON answer and logs every request. Column names come from the keys of the first row, fetched
 * with _limit=1. An empty array, or a server address other than the peer, returns 0 and leaves the
 * caller's list untouched. An answer that is not an array of rows is asked for a fixed number of
 * times before giving up.
 */
#include <gtest/gtest.h>

#include "database/sheet_columns.h"
#include "foundation/hosts.h"
#include "platform/clock.h"
#include "support/peer_process.h"
#include "support/temp_folder.h"

namespace {

// The sheet-to-JSON service played by the test web server: each file below "web" is one
// sheet's answer.
class SheetService : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Shrinks sleeps to a hundredth so the repeated requests of the error case pass quickly.
    // TearDown puts the scale back to 1.
    SetSleepScale(0.01);
    WriteFile("web/rows", R"([{"Serial":"A1","Owner":"Smith, John","Note":"x"}])");
    WriteFile("web/empty", "[]");
    WriteFile("web/error", R"({"error":"quota exceeded"})");
    // An empty port means the peer never signalled readiness, and setup stops there.
    port_ = web_.Start({"python3", HttpPeerScript(), "--root", "web"}, "READY ");
    ASSERT_FALSE(port_.empty());
    // Points the SHEETS host at the peer and rereads the hosts file. TearDown empties it again.
    WriteFile("config/hosts.ini", "[HOSTS]\nSHEETS = \"127.0.0.1:" + port_ + "\"\n");
    LoadHosts();
  }
  void TearDown() override {
    web_.Stop();
    SetSleepScale(1);
    WriteFile("config/hosts.ini", "");
    LoadHosts();
    TempFolderTest::TearDown();
  }
  DatabaseProfile Profile(const std::string& path) {
    DatabaseProfile p;
    // Port 2 is also the port the statement tests give JSON profiles. The API key name and value
    // go with every request.
    p.port = 2;
    p.server = "http://127.0.0.1:" + port_ + path;
    p.json_key_name = "X-Api-Key";
    p.json_key_value = "k";
    return p;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // Searching again from at + 1 counts every occurrence, overlapping ones included.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  Peer web_;
  std::string port_;
};

TEST_F(SheetService, ColumnNamesComeFromTheFirstRow) {
  std::vector<std::string> names = {"old"};
  ASSERT_EQ(SheetColumnNames(Profile("/rows"), names), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Serial", "Owner", "Note"}));
  EXPECT_NE(ReadFile("web/requests.log").find("GET /rows?_limit=1 "), std::string::npos);
}

TEST_F(SheetService, NoRowsOrNoSheetGiveNothing) {
  std::vector<std::string> names = {"old"};
  EXPECT_EQ(SheetColumnNames(Profile("/empty"), names), 0);
  DatabaseProfile elsewhere = Profile("/rows");
  elsewhere.server = "https://api.example/rows";
  EXPECT_EQ(SheetColumnNames(elsewhere, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"old"});
  // Only one request reaches the peer, and it is for the empty sheet.
  EXPECT_EQ(Count(ReadFile("web/requests.log"), "GET /empty?_limit=1 "), 1);
}

TEST_F(SheetService, AnAnswerWithoutRowsIsAskedForAFewTimesOnly) {
  std::vector<std::string> names;
  EXPECT_EQ(SheetColumnNames(Profile("/error"), names), 0);
  EXPECT_TRUE(names.empty());
  // The error answer is requested six times before 0 is returned.
  EXPECT_EQ(Count(ReadFile("web/requests.log"), "GET /error?_limit=1 "), 6);
}

}  // namespace
