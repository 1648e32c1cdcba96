// The Internet access against real peers on loopback: a web server speaking HTTP or HTTPS
// (with a certificate the test makes), and tinyproxy with basic authentication.
#include "foundation/internet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/hosts.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "support/peer_process.h"
#include "support/server_process.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"
#include "support/utf16_text.h"

namespace {

class InternetPeerTest : public TempFolderTest {
 protected:
  // Retry waits are scaled to 1%, and the process-wide access state is reset here and in TearDown.
  // The test file is written as UTF-16LE with a mark because the connection test reads it that
  // way. big_ is 5000 bytes of a..z repeated, stored under both drop paths.
  void SetUp() override {
    TempFolderTest::SetUp();
    SetSleepScale(0.01);
    ResetInternetAccess();
    WriteFile("web/software/HTTP_TEST.txt", Utf16LeWithMark("ZPX Network test file"));
    std::string body;
    for (int i = 0; i < 5000; ++i) body += static_cast<char>('a' + i % 26);
    big_ = body;
    WriteFile("web/drop/big.bin", big_);
    WriteFile("web/norange/drop/big.bin", big_);
    WriteFile("web/plain.txt", "plain");
    ASSERT_TRUE(MakeTestCertificate());
  }
  void TearDown() override {
    https_.Stop();
    http_.Stop();
    proxy_.Stop();
    ResetInternetAccess();
    SetSleepScale(1);
    TempFolderTest::TearDown();
  }

  // The HTTP peer is started with --drop-after 1000; each helper returns the port from the READY
  // line, or 0 if the peer did not start.
  int StartHttp() {
    return std::atoi(http_.Start({"python3", HttpPeerScript(), "--root", "web", "--drop-after", "1000"}, "READY ").c_str());
  }
  int StartHttps() {
    return std::atoi(
        https_.Start({"python3", HttpPeerScript(), "--root", "web", "--tls", "cert.pem", "key.pem"}, "READY ").c_str());
  }

  // Hosts and access settings, read as start-up reads them; the session is opened by a
  // forced connection test.
  void Configure(const std::string& hosts, const std::string& inetcfg = "") {
    WriteFile("config/hosts.ini", hosts);
    if (!inetcfg.empty()) WriteFile("config/inetcfg.ini", inetcfg);
    LoadHosts();
    LoadInternetSettings();
  }
  void OpenSession() { TestForInternetConnection(true); }

  std::string Log() { return ReadFile("HBserver.log"); }
  // The search resumes one past each hit, so overlapping occurrences are counted too.
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Reading stops on 0 or a negative result alike; a caller that must tell an error from the end
  // reads the loop itself, as the resume test does.
  static std::string ReadAll(InternetRequest& request) {
    std::string body;
    char piece[1024];
    int64_t n;
    while ((n = request.Read(piece, sizeof piece)) > 0) body.append(piece, n);
    return body;
  }

  Peer http_;
  Peer https_;
  Peer proxy_;
  std::string big_;
};

TEST_F(InternetPeerTest, HttpsFirstWithTheSiteAuthority) {
  int port = StartHttps();
  ASSERT_GT(port, 0);
  Configure("[TLS]\nCA_BUNDLE = \"cert.pem\"\n");
  OpenSession();
  auto request = OpenURL("http://127.0.0.1:" + std::to_string(port) + "/plain.txt", 0);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->Url().rfind("https://", 0), 0u);
  std::string length;
  EXPECT_TRUE(request->QueryHeader("content-length", length));
  EXPECT_EQ(length, "5");
  EXPECT_EQ(ReadAll(*request), "plain");
  EXPECT_FALSE(HttpsDisabled());

  // An error answer is a failed open, and no reason to leave HTTPS.
  EXPECT_FALSE(OpenURL("https://127.0.0.1:" + std::to_string(port) + "/status/404/x", 0));
  // A 500 with 3 retries logs no "OpenURL retry", so error statuses are not retried.
  EXPECT_FALSE(OpenURL("https://127.0.0.1:" + std::to_string(port) + "/status/500/x", 3));
  EXPECT_FALSE(HttpsDisabled());
  std::string log = Log();
  EXPECT_NE(log.find("HTTP status 404 for https://127.0.0.1:"), std::string::npos) << log;
  EXPECT_EQ(log.find("HTTPS connection failed"), std::string::npos) << log;
  EXPECT_EQ(log.find("OpenURL retry"), std::string::npos) << log;
}

// Without a CA bundle the HTTPS attempt fails against the plain peer and HTTP works, so HTTPS is
// switched off. The counts of 1 show that the second open makes no new fallback attempt.
TEST_F(InternetPeerTest, HttpFallBackSwitchesHttpsOffForTheRun) {
  int port = StartHttp();
  ASSERT_GT(port, 0);
  Configure("");
  OpenSession();
  std::string address = "https://127.0.0.1:" + std::to_string(port) + "/plain.txt";
  auto first = OpenURL(address, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(ReadAll(*first), "plain");
  EXPECT_TRUE(HttpsDisabled());
  auto second = OpenURL(address, 0);
  ASSERT_TRUE(second);
  std::string log = Log();
  EXPECT_EQ(Count(log, "HTTPS connection failed for " + address + ".  Trying HTTP connection.\nError Code = "), 1)
      << log;
  EXPECT_EQ(Count(log, "HTTP worked.  HTTPS connections disabled\n"), 1) << log;
}

// Error Code 7 is curl's could-not-connect. After the calls with -1 and 0 a single HTTPS and HTTP
// failure is logged; the call with 1 retry adds two more HTTPS failures (3 in all) and one "retry
// 1" line. HTTPS stays on because HTTP failed too.
TEST_F(InternetPeerTest, UnreachableHostAndRetries) {
  Configure("");
  OpenSession();
  std::string address = "http://127.0.0.1:" + std::to_string(TestPorts()) + "/x";
  EXPECT_FALSE(OpenURL(address, -1));
  EXPECT_FALSE(OpenURL(address, 0));
  std::string log = Log();
  EXPECT_EQ(Count(log, "HTTPS connection failed for " + address), 1);
  EXPECT_EQ(Count(log, "HTTP connection failed for " + address + ".  Aborting.\nError Code = 7\n"), 1) << log;
  EXPECT_EQ(Count(log, "OpenURL retry"), 0);

  EXPECT_FALSE(OpenURL(address, 1));
  log = Log();
  EXPECT_EQ(Count(log, "HTTPS connection failed for " + address), 3);
  EXPECT_EQ(Count(log, "OpenURL retry 1\n"), 1);
  EXPECT_EQ(Count(log, "OpenURL retry 2\n"), 0);
  EXPECT_FALSE(HttpsDisabled());
}

// Each read ends with -1 after the peer drops at 1000 bytes. A fresh open moved to 1000 reads the
// rest, and the result must equal big_. The request log is checked for a Range header only on the
// /drop/ path.
TEST_F(InternetPeerTest, ResumeAfterADroppedTransfer) {
  int port = StartHttp();
  ASSERT_GT(port, 0);
  Configure("");
  OpenSession();
  for (std::string path : {"/drop/big.bin", "/norange/drop/big.bin"}) {
    std::string address = "http://127.0.0.1:" + std::to_string(port) + path;
    auto request = OpenURL(address, 0);
    ASSERT_TRUE(request);
    std::string length;
    ASSERT_TRUE(request->QueryHeader("Content-Length", length));
    EXPECT_EQ(length, "5000");
    std::string got;
    char piece[1024];
    int64_t n;
    while ((n = request->Read(piece, sizeof piece)) > 0) got.append(piece, n);
    EXPECT_EQ(n, -1) << path;
    ASSERT_EQ(got.size(), 1000u) << path;
    // The first request is closed before the same address is opened again.
    request.reset();

    auto again = OpenURL(address, 5);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->SetFilePointer(got.size()));
    got += ReadAll(*again);
    EXPECT_EQ(got.size(), big_.size()) << path;
    EXPECT_TRUE(got == big_) << path;
  }
  std::string requests = ReadFile("web/requests.log");
  EXPECT_NE(requests.find("GET /drop/big.bin HTTP/1.1 via= range=bytes=1000-"), std::string::npos) << requests;
}

TEST_F(InternetPeerTest, ProxyWithCredentials) {
  int web = StartHttp();
  ASSERT_GT(web, 0);
  int port = TestPorts();
  WriteFile("tinyproxy.conf", "Port " + std::to_string(port) +
                                  "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nBasicAuth dana s3cret\n"
                                  "LogLevel Critical\nMaxClients 10\n");
  proxy_.Start({"sh", "-c", "echo STARTED; exec tinyproxy -d -c tinyproxy.conf"}, "STARTED");
  // "STARTED" is echoed before tinyproxy listens, so the port is polled up to 100 times, 20 ms
  // apart, until a connect succeeds.
  for (int i = 0; i < 100; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) break;
    ::usleep(20000);
  }
  std::string address = "http://127.0.0.1:" + std::to_string(web) + "/plain.txt";
  std::string proxy = "[HTTP]\nPROXY = \"127.0.0.1:" + std::to_string(port) + "\"\nPORT = 8080\n";

  // A user name that merely contains "na" is a user name.
  Configure("", proxy + "PROXY_USER = \"dana\"\nPROXY_PASSWORD = \"s3cret\"\n");
  OpenSession();
  auto request = OpenURL(address, 0);
  ASSERT_TRUE(request) << Log();
  EXPECT_EQ(ReadAll(*request), "plain");
  // SetProxyCredentials returns 1 on the request opened through the proxy.
  EXPECT_EQ(SetProxyCredentials(request.get(), "dana", "s3cret"), 1);
  // The peer's request log shows tinyproxy in the request, so the fetch went through the proxy.
  EXPECT_NE(ReadFile("web/requests.log").find("(tinyproxy/"), std::string::npos) << ReadFile("web/requests.log");

  // Without credentials the proxy refuses, and that is a failed open.
  Configure("", proxy + "PROXY_USER = \"N/A\"\nPROXY_PASSWORD = \"s3cret\"\n");
  OpenSession();
  EXPECT_FALSE(OpenURL(address, 0));
  EXPECT_NE(Log().find("HTTP status 407 for http://127.0.0.1:"), std::string::npos) << Log();
}

// The connection test fetches /software/HTTP_TEST.txt from DOWNLOAD_SERVER; the expected text
// gives 1 and logs "--> good!".
TEST_F(InternetPeerTest, ConnectionTest) {
  int port = StartHttps();
  ASSERT_GT(port, 0);
  std::string hosts = "[HOSTS]\nDOWNLOAD_SERVER = \"127.0.0.1:" + std::to_string(port) +
                      "\"\n[TLS]\nCA_BUNDLE = \"cert.pem\"\n";
  std::string address = "http://127.0.0.1:" + std::to_string(port) + "/software/HTTP_TEST.txt";
  Configure(hosts);
  EXPECT_EQ(TestForInternetConnection(false), 1);
  EXPECT_TRUE(InternetConnected());
  EXPECT_NE(Log().find(address + " --> good!\n"), std::string::npos) << Log();
  EXPECT_FALSE(HttpsDisabled());

  // The "Maintenance" text is logged as no connection. The forced call still returns 1, but the
  // next unforced call returns 0 and closes the session.
  WriteFile("web/software/HTTP_TEST.txt", Utf16LeWithMark("Maintenance"));
  EXPECT_EQ(TestForInternetConnection(true), 1);  // forced: the session is open
  EXPECT_NE(Log().find(address + " --> no connection\n"), std::string::npos);
  EXPECT_EQ(TestForInternetConnection(false), 0);
  EXPECT_FALSE(InternetConnected());
  EXPECT_FALSE(InternetSessionOpen());
  EXPECT_FALSE(OpenURL(address, 0));  // no session, no request

  WriteFile("web/software/HTTP_TEST.txt", "\xFF\xFEZ\0P\0");  // shorter than the mark
  EXPECT_EQ(TestForInternetConnection(false), 0);

  // Without a DOWNLOAD_SERVER the test returns 0 and logs the missing key.
  Configure("");
  EXPECT_EQ(TestForInternetConnection(false), 0);
  EXPECT_NE(Log().find("No DOWNLOAD_SERVER in config/hosts.ini"), std::string::npos);
}

TEST_F(InternetPeerTest, StartUpRunsTheTestQuicklyWithoutNetwork) {
  // A download server that cannot be reached must not hold start-up up.
  WriteFile("HBserver/config/hosts.ini",
            "[HOSTS]\nDOWNLOAD_SERVER = \"127.0.0.1:" + std::to_string(TestPorts()) + "\"\n");
  int64_t started = SteadyNowMs();
  // The whole server starts in its own folder. It must reach "## done initialization" in under 10
  // s while its connection test fails, and then stop on SIGTERM.
  ServerProcess server(folder_ + "/HBserver");
  ASSERT_TRUE(server.WaitForLog("## done initialization\n")) << server.Log();
  int64_t took = SteadyNowMs() - started;
  EXPECT_EQ(server.Stop(SIGTERM), 1);
  EXPECT_NE(server.Log().find("/software/HTTP_TEST.txt --> no connection\n"), std::string::npos) << server.Log();
  EXPECT_LT(took, 10000);
}

}  // namespace
