// The list view of the real server: its console holds the list view open through the event
// stream, and raw client-link sessions send HB_LISTVIEW_UPDATE records and fetch the
// queued commands.
#include <gtest/gtest.h>
#include <signal.h>

#include "clientlink/link_client.h"
#include "support/console_connection.h"
#include "support/server_peer_test.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

// Command number that SendNumber sends first to open an HB_LISTVIEW_UPDATE session on the client
// link.
constexpr int kListViewUpdate = 219;

class ListViewPeerTest : public ServerPeerTest {
 protected:
  // Copies one byte past the text so the terminating NUL travels too. For example, "ABC" goes out
  // as the four bytes "ABC\0", so every text field on the link ends in a NUL.
  static std::string Text(const std::string& t) { return std::string(t.c_str(), t.size() + 1); }

  // One HB_LISTVIEW_UPDATE session: its two replies.
  std::vector<std::string> Update(const std::string& key, const std::string& record) {
    LinkClient client;
    EXPECT_TRUE(client.Connect("127.0.0.1", server_->LinkPort(), 5000));
    client.SendNumber(kListViewUpdate);
    client.Send(Text(key));
    // The announced length counts the NUL that Text appends, so a 60-character record is announced
    // as "61".
    client.Send(Text(std::to_string(record.size() + 1)));
    client.Send(Text(record));
    std::vector<std::string> replies;
    // Collects at most two replies. A receive that times out after 5000 ms ends the loop early, so
    // a failed session returns fewer entries and the equality checks in the test show what did
    // arrive.
    while (replies.size() < 2) {
      std::optional<std::string> reply = client.ReceiveText(5000);
      if (!reply) break;
      replies.push_back(*reply);
    }
    client.SendNumber(500);
    return replies;
  }

};

TEST_F(ListViewPeerTest, AClientGetsItsQueuedStartOnceWhileAPageHoldsTheListView) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  // Two expected systems with one disk each, which is where "Systems : 0/2    Drives : 0/2" comes
  // from before any record is counted.
  WriteFile("HBserver/config/manifest.csv", "SN,MAC,DISKS\r\nABC123,00:11:22:AA:BB:CC,1\r\nXYZ9,,1\r\n");
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("MERVO_override/PXE/Wipe.pxe", "[PXE]\r\nMETHOD = 3\r\n");
  ASSERT_NO_FATAL_FAILURE(StartWithConsoleSession());

  ASSERT_NE(Request("POST", "/api/panel?name=listview&command=configure&csv=manifest&profile=Wipe").find(" 200 "),
            std::string::npos);
  // "..%2Fx" is the URL-encoded form of "../x", a name that leaves the config folder; it must be
  // refused with a 400 and a JSON error.
  std::string bad = Request("POST", "/api/panel?name=listview&command=configure&csv=..%2Fx");
  EXPECT_NE(bad.find(" 400 "), std::string::npos) << bad;
  EXPECT_NE(bad.find("\"error\""), std::string::npos) << bad;

  const std::string record = "[SYSTEM]\r\nSN = \"abc123\"\r\nSTATUS = \"Erasing\"\r\n[DISKS]\r\nCOUNT = 1\r\n"
                             "[DISK_0]\r\nSN = \"WD-1\"\r\nPERCENT = 40\r\n";
  // The event stream is not open yet, so the update is answered but no command is handed out.
  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "No Commands"})) << "no page holds the list view";

  // Holding this request open is what keeps the list view open. It lives in a unique_ptr so that
  // reset() at the end closes it and releases the view.
  auto stream = std::make_unique<ConsoleConnection>(server_->ConsolePort(), "GET", "/api/listview/events?token=" + session_.token, "", session_.cookie);
  std::string first = stream->ReadUntil([](const std::string& s) { return s.find("\"status_line\"") != std::string::npos; });
  ASSERT_NE(first.find("Systems : 0/2    Drives : 0/2"), std::string::npos) << first;
  // The lists live while the list view is open: the operator starts the systems from the page.
  ASSERT_NE(Request("POST", "/api/panel?name=listview&command=start").find(" 200 "), std::string::npos);
  EXPECT_EQ(ReadFile("MERVO_override/config/mervox.ini"), "[PXE]\r\nMETHOD = 3\r\n");

  // The queued start is handed out once: the next update from the same system gets "No Commands"
  // again.
  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "Start System"}));
  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "No Commands"}));
  // A record with no [SYSTEM] section is still answered with the usual two replies.
  EXPECT_EQ(Update("ABC123", "MODEL = \"no section\"\r\n"), (std::vector<std::string>{"1", "No Commands"}));
  // The earlier record reported one system and its one disk, so the pushed status line moves both
  // counts to 1/2.
  std::string pushed = stream->ReadUntil([](const std::string& s) { return s.find("Systems : 1/2    Drives : 1/2") != std::string::npos; });
  EXPECT_NE(pushed.find("\"status\":\"CORRECT\""), std::string::npos) << pushed;
  std::string model = Request("GET", "/api/panel?name=listview");
  // XYZ9 never sent an update, so its queued start is still visible in the panel model.
  EXPECT_NE(model.find("\"command\":\"Start System\""), std::string::npos) << "XYZ9's start still waits: " << model;
  stream.reset();
}

}  // namespace
