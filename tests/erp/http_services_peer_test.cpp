// The Ingram, SIMS and Google Sheets flows against the HTTPS fake: what each sends, what it
// returns to the queue, its log lines, and that no password, token or key reaches the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "erp/http_services.h"
#include "erp/service_fake.h"
#include "support/test_ports.h"

namespace {

constexpr const char* kTokenPath = "/ZPXIntegrationService/ZPXIntegrationService.svc/CreateToken";
constexpr const char* kUploadPath = "/ZPXIntegrationService/ZPXIntegrationService.svc/UpdateAssetVerificationDetails";

// The account values of the service flows, which never reach the log.
const std::vector<std::string> kAccountSecrets = {"Hd8pOe0XzV7oCt4/SdOmIs==", "Kq8vRm305!"};

// Requests as the fake records them have a first line "METHOD host path", then header lines, a
// blank line and the body. FirstLine is the whole request when it has no newline.
std::string FirstLine(const std::string& request) { return request.substr(0, request.find('\n')); }
// Takes what follows the first blank line and drops its last character, the newline the recorded
// request ends with. It is empty when there is no blank line.
std::string Body(const std::string& request) {
  size_t at = request.find("\n\n");
  return at == std::string::npos ? std::string() : request.substr(at + 2, request.size() - at - 3);
}
// The header must be a whole line before the blank line, so a match inside the body does not
// count.
bool HasHeader(const std::string& request, const std::string& line) {
  return request.find("\n" + line + "\n") < request.find("\n\n");
}

using HttpServicesTest = ServiceFakeTest;

TEST_F(HttpServicesTest, IngramUploads) {
  const std::string request =
      "{\"vSerialNumber\": \"SN-4711\",\"vToken\": \"XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX\",\"vStatus\": \"Erased\" }";
  const std::string masked_request = "{\"vSerialNumber\": \"SN-4711\",\"vToken\": \"****\",\"vStatus\": \"Erased\" }";
  const std::string token36 = "0f8c2a4e-1b3d-4c5e-9f60-718293a4b5c6";
  const std::string token50 = "tk-7d1e0c55a9b84f6e8d2c41b3a7f09e6d5c4b3a291807f6e5";
  const std::string refused_upload = "{\"IsSuccess\":false,\"Message\":\"unknown asset\"}";
  // `result` is 0 when the service accepted, -1 when it refused and 1 when it could not be
  // reached.
  struct Case {
    const char* name;
    std::string token_answer;   // empty: nothing listens
    std::string upload_answer;  // empty: no upload expected
    int result;
    std::string token;  // what the upload must carry in place of the placeholder
    std::string log_tail;
  };
  // The request carries a 36-character placeholder token. The second case checks that a
  // 50-character token replaces it whole. In the refused upload, the logged request shows ****
  // where the token was.
  const Case cases[] = {
      {"success, flag quoted then bare", "{\"IsSuccess\":\"true\",\"Token\":\"" + token36 + "\"}",
       "{\"IsSuccess\":true,\"Message\":\"ok\"}", 0, token36,
       "Ingram Build Request : 1\nIngram Curl 2\n"},
      {"token longer than the placeholder", "{\"IsSuccess\": true, \"Token\": \"" + token50 + "\"}",
       "{\"IsSuccess\": \"true\"}", 0, token50, "\nReturning DBUPLOAD_SUCCESS\n"},
      {"token refused", "{\"IsSuccess\":false,\"Message\":\"bad login\"}", "", -1, "",
       "Ingram Curl result: 0\nIngram Build Request : 0\n"},
      {"token unreachable", "", "", 1, "", "Ingram Build Request : 0\n"},
      {"upload refused", "{\"IsSuccess\":true,\"Token\":\"" + token36 + "\"}", refused_upload, -1, token36,
       "\n\nIngram Upload Error (SN# SN-4711)\nRequest:\n" + masked_request + "\nResponse:\n" + refused_upload +
           "\n\n\nReturning DBUPLOAD_ERR\n"},
  };
  // A port from TestPorts that nothing is started on, so connections to it are refused.
  const int closed = TestPorts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ingram = ip_host_;
    if (c.token_answer.empty()) {
      ingram = "127.0.0.1:" + std::to_string(closed);
    } else {
      // One scripted route per line: method, path, status, then the body the fake answers with.
      StartFake(std::string("POST ") + kTokenPath + " 200 " + c.token_answer + "\nPOST " + kUploadPath + " 200 " +
                c.upload_answer + "\n");
    }
    // Only the Ingram word is set, to the host the URL names, so the URL picks the Ingram flow.
    UseHosts(ingram, "", "", "");
    UseHttpPostUrl("https://" + ingram + "/ZPXIntegrationService");
    EXPECT_EQ(ERP_Process_HTTP_POST_Request(request, "SN-4711"), c.result);

    const std::string log = Log();
    // Every case logs the URL, the flow name, the masked request and the token step, whether or
    // not anything answers.
    EXPECT_NE(log.find("https://" + ingram + "/ZPXIntegrationService\nERP_Process_HTTP_POST_Request: Ingram\n"
                       "Ingram JSON Request:\n" + masked_request + "\n\nIngram get token\nIngram Curl\n"),
              std::string::npos);
    EXPECT_NE(log.find(c.log_tail), std::string::npos) << log;
    ExpectNotLogged(kAccountSecrets);
    if (!c.token.empty()) ExpectNotLogged({c.token});
    // Nothing listened, so there are no recorded requests to inspect.
    if (c.token_answer.empty()) continue;

    std::vector<std::string> requests = Requests();
    // A refused token ends the flow after the token call; otherwise the upload follows.
    ASSERT_EQ(requests.size(), c.upload_answer.empty() ? 1u : 2u);
    EXPECT_EQ(FirstLine(requests[0]), "POST " + ingram + " " + kTokenPath);
    EXPECT_TRUE(HasHeader(requests[0], "Content-Type: application/json"));
    // The token call sends the account's username and password; the password is one of
    // kAccountSecrets, so it must be sent but never logged.
    EXPECT_EQ(Body(requests[0]),
              "{\"Username\": \"Zt4mWq9LxR2bNc7HsY1pKg==\",\"Password\": \"Hd8pOe0XzV7oCt4/SdOmIs==\" }");
    if (requests.size() == 2) {
      EXPECT_EQ(FirstLine(requests[1]), "POST " + ingram + " " + kUploadPath);
      EXPECT_EQ(Body(requests[1]), "{\"vSerialNumber\": \"SN-4711\",\"vToken\": \"" + c.token +
                                       "\",\"vStatus\": \"Erased\" }");
    }
  }
}

TEST_F(HttpServicesTest, SimsKeyFetchedOncePerEnvironment) {
  // The test environment answers on 127.0.0.1, the acceptance one on localhost: the same
  // fake, two hosts, and each key names the host that issued it.
  StartFake(
      "POST /Account/GenerateToken 200 {\"Access_Token\":\"acc-{host}\",\"Expires_In\":3600}\n"
      "GET /AppKey/Get 200 \"appkey-{host}\"\n"
      "POST /Erasure/Notify 200 {\"Success\": true}\n");
  UseHosts("", ip_host_, name_host_, "");
  UseHttpPostUrl("https://" + ip_host_ + "/sims");
  const std::string body = "{\"System_Serial_Number\": \"SN-5\",\"Result\": \"Erased\" }";

  EXPECT_EQ(ERP_Process_HTTP_POST_Request(body, "SN-5"), 0);
  EXPECT_EQ(ERP_Process_HTTP_POST_Request(body, "SN-5"), 0);
  EXPECT_TRUE(Sims_System_Notification(body));
  EXPECT_TRUE(Sims_System_Notification(body));

  std::vector<std::string> requests = Requests();
  const std::vector<std::string> expected = {
      "POST " + ip_host_ + " /Account/GenerateToken",   "GET " + ip_host_ + " /AppKey/Get",
      "POST " + name_host_ + " /Account/GenerateToken", "GET " + name_host_ + " /AppKey/Get",
      "POST " + name_host_ + " /Erasure/Notify",        "POST " + name_host_ + " /Erasure/Notify"};
  ASSERT_EQ(requests.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(FirstLine(requests[i]), expected[i]) << i;
  EXPECT_EQ(Body(requests[0]), "{\"Username\": \"ZPX\",\"Password\": \"Kq8vRm305!\" }");
  // The key fetch uses the access token of the same host, so the two environments' credentials
  // never mix.
  EXPECT_TRUE(HasHeader(requests[1], "Authorization: Bearer acc-" + ip_host_));
  EXPECT_TRUE(HasHeader(requests[3], "Authorization: Bearer acc-" + name_host_));
  // Both notifications go to the localhost environment and carry its application key as the
  // bearer.
  for (size_t i : {4u, 5u}) {
    EXPECT_TRUE(HasHeader(requests[i], "Authorization: Bearer appkey-" + name_host_)) << requests[i];
    EXPECT_TRUE(HasHeader(requests[i], "Content-Type: application/json"));
    EXPECT_EQ(Body(requests[i]), body);
  }

  const std::string log = Log();
  // The SIMS flow of ERP_Process_HTTP_POST_Request logs itself as Vadis.
  EXPECT_NE(log.find("ERP_Process_HTTP_POST_Request: Vadis\nJSON Request:\n" + body + "\n\n"), std::string::npos);
  EXPECT_NE(log.find("Build Request : 0\n"), std::string::npos);
  EXPECT_NE(log.find("\nSims_System_Notification()\n"), std::string::npos);
  // Every issued token and key starts with acc- or appkey-, so these prefixes cover all of them.
  ExpectNotLogged({"acc-", "appkey-", kAccountSecrets[1]});
}

TEST_F(HttpServicesTest, SimsNotificationRefused) {
  const std::string answer = "{\"Success\":false,\"Message\":\"Unknown serial\"}";
  // The key request answers with a message object instead of a quoted key, so no application key
  // is obtained.
  StartFake(
      "POST /Account/GenerateToken 200 {\"Access_Token\":\"acc-{host}\"}\n"
      "GET /AppKey/Get 200 {\"Message\":\"no key for this account\"}\n"
      "POST /Erasure/Notify 200 " + answer + "\n");
  UseHosts("", "", name_host_, "");
  const std::string body = "{\"System_Serial_Number\": \"SN-9\",\"Result\": \"Erased\" }";

  EXPECT_FALSE(Sims_System_Notification(body));
  std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  // Without an application key the access token is the bearer.
  EXPECT_TRUE(HasHeader(requests[2], "Authorization: Bearer acc-" + name_host_)) << requests[2];
  EXPECT_NE(Log().find("\nSims_System_Notification()\n"), std::string::npos);
  // The refused notification logs the request and the service's answer in one error block.
  EXPECT_NE(Log().find("\n\nSims Notification Error (SN# SN-9)\nRequest:\n" + body + "\nResponse:\n" + answer +
                       "\n\n"),
            std::string::npos)
      << Log();
  ExpectNotLogged({"acc-", kAccountSecrets[1]});

  // No key was kept, so the next notification logs in again.
  EXPECT_FALSE(Sims_System_Notification(body));
  // Login, key fetch and notification are repeated, giving three more requests.
  EXPECT_EQ(Requests().size(), 6u);
}

// A request body with System_Serial_Number is POSTed to the sheet URL. Any other body is PATCHed
// to /sheet/System_Serial_Number/ followed by the key, percent-encoded: "AB 1/2?#" becomes
// AB%201%2F2%3F%23.
TEST_F(HttpServicesTest, GoogleSheetsPostOrPatch) {
  StartFake(
      "POST /sheet 201 {\"System_Serial_Number\":\"SN-1\",\"Grade\":\"A\"}\n"
      "PATCH /sheet/System_Serial_Number/AB%201%2F2%3F%23 200 {\"System_Serial_Number\":\"AB 1/2?#\"}\n");
  // Only the Sheets word is set; the fake is reached through the host name.
  UseHosts("", "", "", name_host_);
  // The HTTP POST URL names no service: the database profile's URL chooses the sheet.
  UseHttpPostUrl("https://erp.invalid/post");
  // The profile gives the sheet URL and the header name and value that every sheet request
  // carries.
  UseSheetProfile("https://" + name_host_ + "/sheet", "X-Api-Key", "sheet-secret-991");
  struct Case {
    std::string request, key, first_line;
    int result;
  };
  const Case cases[] = {
      {"{\"System_Serial_Number\": \"SN-1\",\"Grade\": \"A\" }", "SN-1", "POST " + name_host_ + " /sheet", 0},
      {"{\"Grade\": \"B\" }", "AB 1/2?#", "PATCH " + name_host_ + " /sheet/System_Serial_Number/AB%201%2F2%3F%23", 0},
      {"{\"Grade\": \"C\" }", "GONE", "PATCH " + name_host_ + " /sheet/System_Serial_Number/GONE", -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.first_line);
    EXPECT_EQ(ERP_Process_HTTP_POST_Request(c.request, c.key), c.result);
    std::vector<std::string> requests = Requests();
    // Recorded requests accumulate across calls, one per call.
    ASSERT_EQ(requests.size(), i + 1);
    EXPECT_EQ(FirstLine(requests[i]), c.first_line);
    EXPECT_TRUE(HasHeader(requests[i], "Content-Type: application/json"));
    EXPECT_TRUE(HasHeader(requests[i], "X-Api-Key: sheet-secret-991"));
    EXPECT_EQ(Body(requests[i]), c.request);
  }
  EXPECT_NE(Log().find("https://erp.invalid/post\nERP_Process_HTTP_POST_Request: GoogleSheets\n"), std::string::npos);
  ExpectNotLogged({"sheet-secret-991"});
}

TEST_F(HttpServicesTest, UnreachableServicesAreRetried) {
  const std::string closed = "127.0.0.1:" + std::to_string(TestPorts());
  UseHosts("", closed, closed, "");
  UseHttpPostUrl("https://" + closed + "/sims");
  // An unreachable service gives 1 and a false notification, which leaves the item to be retried.
  EXPECT_EQ(ERP_Process_HTTP_POST_Request("{\"a\": \"1\" }", "SN-3"), 1);
  EXPECT_FALSE(Sims_System_Notification("{\"a\": \"1\" }", "SN-3"));
  UseSheetProfile("https://" + closed + "/sheet", "X-Api-Key", "k");
  EXPECT_EQ(GoogleSheetsUpload("{\"System_Serial_Number\": \"SN-3\" }", "SN-3"), 1);
  // Neither the SIMS flow nor the Sheets upload writes a "Build Request :" line when nothing
  // answers.
  EXPECT_EQ(Log().find("Build Request :"), std::string::npos);
}

// The URL holds both the Ingram word and, in its query, the Sheets word. Ingram is chosen: one
// token call is made, refused, and the result is -1. The sheet profile is never used.
TEST_F(HttpServicesTest, IngramWordWinsOverSheetsWord) {
  StartFake(std::string("POST ") + kTokenPath + " 200 {\"IsSuccess\":false}\n");
  UseHosts(ip_host_, "", "", name_host_);
  UseHttpPostUrl("https://" + ip_host_ + "/ZPXIntegrationService?sheet=" + name_host_);
  UseSheetProfile("https://" + name_host_ + "/sheet", "X-Api-Key", "k");
  EXPECT_EQ(ERP_Process_HTTP_POST_Request("{\"System_Serial_Number\": \"SN-2\" }", "SN-2"), -1);
  EXPECT_NE(Log().find("ERP_Process_HTTP_POST_Request: Ingram\n"), std::string::npos);
  EXPECT_EQ(Log().find("GoogleSheets"), std::string::npos);
  std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(FirstLine(requests[0]), "POST " + ip_host_ + " " + kTokenPath);
}

}  // namespace
