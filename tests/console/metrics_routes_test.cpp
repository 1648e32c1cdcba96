// /metrics and /healthz through the real console: open on a loopback console behind its
// Host check, behind the bearer token on a bench-floor one (HTTPS, in a network namespace of
// the test process's own), with curl as the client.
#include "console/metrics_routes.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <memory>

#include "console/console_server.h"
#include "console/web_console.h"
#include "foundation/health.h"
#include "foundation/metrics.h"
#include "operators/operators.h"
#include "platform/state.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// Set as METRICS_TOKEN on the floor console; the audit log must hold no part of it.
constexpr const char* kToken = "floor-scrape-7f3a9c";
// A non-loopback address, given to a veth end inside the test's own network namespace.
constexpr const char* kFloorAddress = "10.77.200.1";

struct Case {
  const char* what;
  const char* path;
  std::string host;           // "" the console's own address and port
  std::string authorization;  // the header's value, "" none
  bool metrics_on;
  int status;
  const char* header;  // a line the answer must hold
  const char* body;    // the start of the body
};

class MetricsRoutesTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // One sample with value 4, looked for later as the line hbtest_scrapes_total 4.
    metrics::AddFamily({"hbtest_scrapes_total", "counter", "Scrapes of the test.",
                        [](std::vector<metrics::Sample>& out) { out.push_back({"", 4}); }});
    AddHealthCheck("hbtest", [this](std::vector<std::string>& down) {
      if (tftp_down_) down.push_back("TFTP server 1");
    });
    // Marked as started so /healthz can answer ok; one test clears it to see the start-up line.
    State().started = true;
  }
  void TearDown() override {
    // Stops the console before the state it reads is reset. Metrics are turned back on in case a
    // failed assertion left Check before its own reset.
    server_.reset();
    metrics::SetEnabled(true);
    State().started = false;
    TempFolderTest::TearDown();
  }

  // A console as config/console.ini sets it, on a free port.
  void Start(const std::string& address, const std::string& token) {
    // PORT = 0 takes a free port. METRICS_TOKEN is written only for a non-empty token, so an empty
    // one starts a console with no token set.
    WriteFile("config/console.ini", "[CONSOLE]\nADDRESS = \"" + address + "\"\nPORT = 0\n" +
                                        (token.empty() ? "" : "METRICS_TOKEN = \"" + token + "\"\n"));
    server_ = std::make_unique<ConsoleServer>(console_, LoadConsoleOptions());
    ASSERT_TRUE(server_->Start()) << server_->Error();
    ASSERT_EQ(server_->Refusal(), "");
  }

  // curl's answer (headers and body) to GET `path` of the started console.
  std::string Get(const Case& c) {
    std::string url = server_->Url();
    // Drops the last character of Url(), so that appending the path, which starts with '/', leaves
    // a single separator.
    url.pop_back();
    // With -i the headers come out with the body, and -sS hides progress but keeps errors. Over
    // TLS, curl trusts the console's certificate in config/console.crt.
    std::string command = "curl -sS -i --max-time 10 " +
                          std::string(server_->Tls() ? "--cacert config/console.crt " : "") + url + c.path;
    if (!c.host.empty()) command += " -H 'Host: " + c.host + "'";
    if (!c.authorization.empty()) command += " -H 'Authorization: " + c.authorization + "'";
    std::string out;
    // Merging stderr lets a curl error show in the failure message.
    EXPECT_EQ(RunCommand(command + " 2>&1", out), 0) << out;
    return out;
  }

  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      metrics::SetEnabled(c.metrics_on);
      const std::string reply = Get(c);
      const size_t end = reply.find("\r\n\r\n");
      ASSERT_NE(end, std::string::npos) << reply;
      // end + 2 keeps the CRLF of the last header, so every header line, the last included, can be
      // matched with its trailing \r\n.
      const std::string head = reply.substr(0, end + 2);
      EXPECT_EQ(head.rfind("HTTP/1.1 " + std::to_string(c.status) + " ", 0), 0u) << head;
      // Every answer, refusals and 404s included, must carry this header.
      EXPECT_NE(head.find("X-Frame-Options: DENY\r\n"), std::string::npos) << head;
      EXPECT_NE(head.find(std::string(c.header) + "\r\n"), std::string::npos) << head;
      // Only the first size() characters of the body are compared, so an empty expected body
      // accepts any body.
      EXPECT_EQ(reply.compare(end + 4, std::string(c.body).size(), c.body), 0) << reply;
    }
    metrics::SetEnabled(true);
  }

  WebConsole console_;
  std::unique_ptr<ConsoleServer> server_;
  bool tftp_down_ = false;
};

constexpr const char* kTextFormat = "Content-Type: text/plain; version=0.0.4; charset=utf-8";
constexpr const char* kPlain = "Content-Type: text/plain; charset=utf-8";

TEST_F(MetricsRoutesTest, ALoopbackConsoleServesWithoutLoginToItsOwnHostNamesOnly) {
  // A token set for the bench floor changes nothing here.
  Start("127.0.0.1", kToken);
  const std::string url = server_->Url();
  const std::string port = url.substr(url.rfind(':') + 1, url.size() - url.rfind(':') - 2);
  Check({
      {"metrics", "/metrics", "", "", true, 200, kTextFormat, "# HELP "},
      {"by the name localhost", "/healthz", "localhost:" + port, "", true, 200, kPlain, "ok\n"},
      {"a foreign host name", "/metrics", "rebound.example:" + port, "", true, 403, kPlain, "Forbidden\n"},
      {"a foreign host name, health", "/healthz", "rebound.example", "", true, 403, kPlain, "Forbidden\n"},
      {"metrics off", "/metrics", "", "", false, 404, kPlain, ""},
      {"health with metrics off", "/healthz", "", "", false, 200, kPlain, "ok\n"},
  });
  // The status of 0 is never checked, since Get only runs curl.
  EXPECT_NE(Get({"", "/metrics", "", "", true, 0, "", ""}).find("\nhbtest_scrapes_total 4\n"), std::string::npos);
  tftp_down_ = true;
  Check({{"a service down", "/healthz", "", "", true, 503, kPlain, "TFTP server 1\n"}});
  State().started = false;
  // Before start-up completes, health lists start-up ahead of the services that are down.
  Check({{"during start-up", "/healthz", "", "", true, 503, kPlain, "start-up\nTFTP server 1\n"}});
}

TEST_F(MetricsRoutesTest, ABenchFloorConsoleServesToTheBearerOfItsTokenOnly) {
  // unshare(CLONE_NEWNET) needs root; without it the test is skipped rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "a network namespace of the test's own needs root";
  // From here on this process, and the curl it starts, use a fresh network namespace, so the
  // interfaces made below never touch the host's.
  ASSERT_EQ(::unshare(CLONE_NEWNET), 0);
  std::string out;
  // Brings up loopback, makes a veth pair, and puts the floor address on hbm0 with both ends up.
  ASSERT_EQ(RunCommand(std::string("ip link set lo up && ip link add hbm0 type veth peer name hbm1 && ip addr add ") + kFloorAddress +
                           "/24 dev hbm0 && ip link set hbm0 up && ip link set hbm1 up 2>&1",
                       out),
            0)
      << out;
  LoadOperators();
  ASSERT_EQ(ChangePassword(kAdministrator, "Bench-Floor-19").error, OperatorError::kOk);

  const std::string bearer = std::string("Bearer ") + kToken;
  Start(kFloorAddress, "");
  // A console on a non-loopback address is expected to serve HTTPS.
  ASSERT_TRUE(server_->Tls());
  // With no token configured, both routes refuse with 403, even to a bearer of the right token.
  Check({
      {"no token set", "/metrics", "", bearer, true, 403, kPlain, "No METRICS_TOKEN"},
      {"no token set, health", "/healthz", "", "", true, 403, kPlain, "No METRICS_TOKEN"},
  });
  Start(kFloorAddress, kToken);
  // The wrong token differs from the right one in its last character, and the longer one adds a
  // character, so the whole token must match and not just a prefix. The scheme name is matched
  // without regard to case.
  Check({
      {"no token sent", "/metrics", "", "", true, 401, "WWW-Authenticate: Bearer", "Unauthorized\n"},
      {"a wrong token", "/metrics", "", "Bearer floor-scrape-7f3a9d", true, 401, "WWW-Authenticate: Bearer", ""},
      {"a longer token", "/healthz", "", bearer + "0", true, 401, "WWW-Authenticate: Bearer", ""},
      {"another scheme", "/metrics", "", std::string("Basic ") + kToken, true, 401, "WWW-Authenticate: Bearer", ""},
      {"the token", "/metrics", "", bearer, true, 200, kTextFormat, "# HELP "},
      {"the token, scheme in lower case", "/healthz", "", std::string("bearer ") + kToken, true, 200, kPlain, "ok\n"},
      {"the token, metrics off", "/metrics", "", bearer, false, 404, kPlain, ""},
      // The token is the guard here: any name the request came by will do.
      {"the token by another name", "/healthz", "bench-07.example", bearer, true, 200, kPlain, "ok\n"},
  });
  // Refusals are audited, without what was sent.
  const std::string log = ReadFile("HBserver.log");
  EXPECT_NE(log.find("/metrics: wrong bearer token"), std::string::npos) << log;
  EXPECT_NE(log.find("/metrics: no bearer token"), std::string::npos) << log;
  // floor-scrape begins both the right and the wrong token that were sent, so its absence shows
  // that neither was logged.
  EXPECT_EQ(log.find("floor-scrape"), std::string::npos) << log;
}

}  // namespace
