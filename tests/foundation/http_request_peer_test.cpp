// Curl_HTTP_Request against a real HTTPS server on loopback, trusted through the site's
// CA bundle.
#include "foundation/http_request.h"

#include <curl/curl.h>

#include "foundation/hosts.h"
#include "support/peer_process.h"
#include "support/temp_folder.h"
#include "support/test_ports.h"

namespace {

class HttpRequestTest : public TempFolderTest {
 protected:
  // The test certificate is trusted through hosts.ini's CA_BUNDLE, and LoadHosts reads it; the
  // peer then serves "web" over TLS with that certificate.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(MakeTestCertificate());
    WriteFile("web/placeholder", "");
    WriteFile("config/hosts.ini", "[TLS]\nCA_BUNDLE = \"cert.pem\"\n");
    LoadHosts();
    port_ = std::atoi(
        peer_.Start({"python3", HttpPeerScript(), "--root", "web", "--tls", "cert.pem", "key.pem"}, "READY ").c_str());
    ASSERT_GT(port_, 0);
    base_ = "127.0.0.1:" + std::to_string(port_);
  }
  // Empties hosts.ini and reloads it so that the CA bundle does not carry over into later tests.
  void TearDown() override {
    peer_.Stop();
    WriteFile("config/hosts.ini", "");
    LoadHosts();
    TempFolderTest::TearDown();
  }

  Peer peer_;
  int port_ = 0;
  std::string base_;
};

TEST_F(HttpRequestTest, MethodsHeadersAndBodies) {
  const std::string ct = "Content-Type: application/json";
  const std::string body = "{\"Username\": \"ZPX\",\"Password\": \"hunter2\" }";
  struct Case {
    std::string method;
    std::string expected;
  };
  // GET sends neither a content type nor a body; DELETE keeps the content type but sends no body.
  const Case cases[] = {
      {"POST", "METHOD=POST\nCT=application/json\nX=yes\nBODY=" + body},
      {"PUT", "METHOD=PUT\nCT=application/json\nX=yes\nBODY=" + body},
      {"PATCH", "METHOD=PATCH\nCT=application/json\nX=yes\nBODY=" + body},
      {"GET", "METHOD=GET\nCT=-\nX=yes\nBODY="},
      {"DELETE", "METHOD=DELETE\nCT=application/json\nX=yes\nBODY="},
  };
  for (const Case& c : cases) {
    // Starting from "old" shows the response is replaced, not appended to.
    std::string response = "old";
    EXPECT_EQ(Curl_HTTP_Request(c.method, ct, "X-Test: yes", "", base_ + "/echo/", body, response), 0) << c.method;
    EXPECT_EQ(response, c.expected) << c.method;
  }
  std::string log = ReadFile("HBserver.log");
  // The POST is logged with the Password value masked as "****", and the following check finds the
  // plain password nowhere in the log.
  EXPECT_NE(log.find("\n\nCurl_HTTP_Request()\nType: POST\nContent Type: " + ct + "\nURL: " + base_ +
                     "/echo/\n\nData: \n{\"Username\": \"ZPX\",\"Password\": \"****\" }"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

TEST_F(HttpRequestTest, LargeAnswersAndFailures) {
  std::string response;
  EXPECT_EQ(Curl_HTTP_Request("GET", "", "", "", "https://" + base_ + "/big/40000", "", response), 0);
  ASSERT_EQ(response.size(), 40000u);
  // The peer's /big/N bytes follow i % 251, so the last byte, at 39999, is 39999 - 251 * 159 = 90.
  EXPECT_EQ(static_cast<unsigned char>(response[39999]), 39999 % 251);

  response = "old";
  // No peer listens on this port; on the connect failure the response is emptied rather than left
  // as "old".
  int closed = TestPorts();
  EXPECT_EQ(Curl_HTTP_Request("POST", "", "", "", "https://127.0.0.1:" + std::to_string(closed) + "/x", "{}",
                              response),
            CURLE_COULDNT_CONNECT);
  EXPECT_EQ(response, "");

  // Without the site's authority the server is not trusted.
  WriteFile("config/hosts.ini", "");
  LoadHosts();
  EXPECT_EQ(Curl_HTTP_Request("GET", "", "", "", base_ + "/echo/", "", response), CURLE_PEER_FAILED_VERIFICATION);
}

}  // namespace
