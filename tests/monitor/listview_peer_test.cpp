// The list view of the real server: its console holds the list view open through the event
// stream, and raw client-link sessions send HB_LISTVIEW_UPDATE records and fetch the
// queued commands.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "clientlink/link_client.h"
#include "platform/clock.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/wait_until.h"

namespace {

constexpr int kListViewUpdate = 219;

// A plain HTTP connection to the console on loopback.
class HttpConnection {
 public:
  HttpConnection(int port, const std::string& method, const std::string& target, const std::string& token,
                 const std::string& cookie) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nX-HB-Token: " + token + "\r\nCookie: " + cookie +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~HttpConnection() { ::close(fd_); }

  // Reads until `done` holds for what came so far, the peer closes, or `ms` pass.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done, int64_t ms = 10000) {
    int64_t end = SteadyNowMs() + ms;
    while (!done(received_) && SteadyNowMs() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char piece[4096];
      ssize_t n = ::recv(fd_, piece, sizeof piece, 0);
      if (n <= 0) break;
      received_.append(piece, static_cast<size_t>(n));
    }
    return received_;
  }
  std::string ReadAll() {
    return ReadUntil([](const std::string&) { return false; });
  }

 private:
  int fd_ = -1;
  std::string received_;
};

class ListViewPeerTest : public TempFolderTest {
 protected:
  void TearDown() override {
    if (server_) {
      EXPECT_EQ(server_->Stop(SIGTERM), 1);
    }
    server_.reset();
    TempFolderTest::TearDown();
  }

  std::string Request(const std::string& method, const std::string& target) {
    return HttpConnection(server_->ConsolePort(), method, target, token_, cookie_).ReadAll();
  }

  static std::string Text(const std::string& t) { return std::string(t.c_str(), t.size() + 1); }

  // One HB_LISTVIEW_UPDATE session: its two replies.
  std::vector<std::string> Update(const std::string& key, const std::string& record) {
    LinkClient client;
    EXPECT_TRUE(client.Connect("127.0.0.1", server_->LinkPort(), 5000));
    client.SendNumber(kListViewUpdate);
    client.Send(Text(key));
    client.Send(Text(std::to_string(record.size() + 1)));
    client.Send(Text(record));
    std::vector<std::string> replies;
    while (replies.size() < 2) {
      std::optional<std::string> reply = client.ReceiveText(5000);
      if (!reply) break;
      replies.push_back(*reply);
    }
    client.SendNumber(500);
    return replies;
  }

  std::unique_ptr<ServerProcess> server_;
  std::string token_;
  std::string cookie_;  // the session's, as a page's browser keeps it
};

TEST_F(ListViewPeerTest, AClientGetsItsQueuedStartOnceWhileAPageHoldsTheListView) {
  WriteFile("HBserver/config/HBServer.ini", "[PXE_CONFIG]\nHBSERVER_LOGLEVEL = 1\n");
  WriteFile("HBserver/HBPXEwin.hb", "HB server configured");
  WriteFile("HBserver/config/manifest.csv", "SN,MAC,DISKS\r\nABC123,00:11:22:AA:BB:CC,1\r\nXYZ9,,1\r\n");
  WriteFile("MERVO_override/OVERRIDE_TARGET", "");
  WriteFile("MERVO_override/PXE/Wipe.pxe", "[PXE]\r\nMETHOD = 3\r\n");
  server_ = std::make_unique<ServerProcess>(folder_ + "/HBserver", std::vector<std::pair<std::string, std::string>>{}, true);
  ASSERT_TRUE(server_->Started());
  ASSERT_TRUE(server_->WaitForLog("Enabling HBserver sockets\n", 20000)) << server_->Log();
  // A page gets its session once start-up has read the operator accounts.
  ASSERT_TRUE(server_->WaitForLog("## done initialization\n", 20000)) << server_->Log();
  std::string session = Request("GET", "/api/session");
  size_t at = session.find("{\"token\":\"");
  ASSERT_NE(at, std::string::npos) << session;
  token_ = session.substr(at + 10, session.find('"', at + 10) - at - 10);
  size_t set = session.find("Set-Cookie: hbsession=");
  ASSERT_NE(set, std::string::npos) << session;
  cookie_ = session.substr(set + 12, session.find(';', set) - set - 12);

  ASSERT_NE(Request("POST", "/api/panel?name=listview&command=configure&csv=manifest&profile=Wipe").find(" 200 "),
            std::string::npos);
  std::string bad = Request("POST", "/api/panel?name=listview&command=configure&csv=..%2Fx");
  EXPECT_NE(bad.find(" 400 "), std::string::npos) << bad;
  EXPECT_NE(bad.find("\"error\""), std::string::npos) << bad;

  const std::string record = "[SYSTEM]\r\nSN = \"abc123\"\r\nSTATUS = \"Erasing\"\r\n[DISKS]\r\nCOUNT = 1\r\n"
                             "[DISK_0]\r\nSN = \"WD-1\"\r\nPERCENT = 40\r\n";
  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "No Commands"})) << "no page holds the list view";

  auto stream = std::make_unique<HttpConnection>(server_->ConsolePort(), "GET", "/api/listview/events?token=" + token_, "", cookie_);
  std::string first = stream->ReadUntil([](const std::string& s) { return s.find("\"status_line\"") != std::string::npos; });
  ASSERT_NE(first.find("Systems : 0/2    Drives : 0/2"), std::string::npos) << first;
  // The lists live while the list view is open: the operator starts the systems from the page.
  ASSERT_NE(Request("POST", "/api/panel?name=listview&command=start").find(" 200 "), std::string::npos);
  EXPECT_EQ(ReadFile("MERVO_override/config/mervox.ini"), "[PXE]\r\nMETHOD = 3\r\n");

  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "Start System"}));
  EXPECT_EQ(Update("ABC123", record), (std::vector<std::string>{"1", "No Commands"}));
  EXPECT_EQ(Update("ABC123", "MODEL = \"no section\"\r\n"), (std::vector<std::string>{"1", "No Commands"}));
  std::string pushed = stream->ReadUntil([](const std::string& s) { return s.find("Systems : 1/2    Drives : 1/2") != std::string::npos; });
  EXPECT_NE(pushed.find("\"status\":\"CORRECT\""), std::string::npos) << pushed;
  std::string model = Request("GET", "/api/panel?name=listview");
  EXPECT_NE(model.find("\"command\":\"Start System\""), std::string::npos) << "XYZ9's start still waits: " << model;
  stream.reset();
}

}  // namespace
