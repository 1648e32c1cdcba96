// The front's HTTPS: a pair made by the openssl program, curl as the peer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fs.h"
#include "platform/http_front.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

class HttpFrontTlsTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string out;
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
                         "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem "
                         "2>/dev/null",
                         out),
              0);
    ASSERT_TRUE(fs::ReadFile("cert.pem", options_.tls_certificate_pem));
    ASSERT_TRUE(fs::ReadFile("key.pem", options_.tls_key_pem));
  }

  // curl's exit code; the body in `body`.
  int Curl(const std::string& url, std::string& body) {
    return RunCommand("curl -sS --max-time 10 --cacert cert.pem " + url + " 2>/dev/null", body);
  }

  HttpFrontOptions options_;
};

TEST_F(HttpFrontTlsTest, ServesHttpsOnlyWithItsPair) {
  for (unsigned threads : {0u, 2u}) {
    SCOPED_TRACE(threads);
    options_.threads = threads;
    HttpFront front("127.0.0.1", 0, options_);
    front.Handle("/", [](const HttpRequest& r) { return HttpResponse::Text(200, "secure " + r.path + "\n"); });
    ASSERT_TRUE(front.Start()) << front.Error();
    const std::string port = std::to_string(front.Port());
    std::string body;
    EXPECT_EQ(Curl("https://127.0.0.1:" + port + "/a", body), 0);
    EXPECT_EQ(body, "secure /a\n");
    body.clear();
    EXPECT_NE(Curl("http://127.0.0.1:" + port + "/a", body), 0);
    EXPECT_EQ(body.find("secure"), std::string::npos);
    // Another certificate than the one trusted: refused by the peer.
    body.clear();
    std::string other;
    ASSERT_EQ(RunCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
                         "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout other.key -out other.pem "
                         "2>/dev/null",
                         other),
              0);
    EXPECT_NE(RunCommand("curl -sS --max-time 10 --cacert other.pem https://127.0.0.1:" + port + "/a 2>/dev/null", body),
              0);
    front.Join(std::chrono::seconds(5));
  }
}

TEST_F(HttpFrontTlsTest, AnUnusablePairFailsStartClearly) {
  options_.tls_key_pem = "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n";
  HttpFront front("127.0.0.1", 0, options_);
  EXPECT_FALSE(front.Start());
  EXPECT_NE(front.Error().find("certificate"), std::string::npos) << front.Error();
}

}  // namespace
