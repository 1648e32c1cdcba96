// The Ingram Micro ITAD flow: a token for the service account, written into the client's
// request in place of the placeholder, then the request itself.
#include <curl/curl.h>

#include <string>

#include "erp/http_services.h"
#include "erp/service_requests.h"
#include "foundation/hosts.h"
#include "foundation/http_request.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"

namespace {

constexpr const char* kTokenPath = "/ZPXIntegrationService/ZPXIntegrationService.svc/CreateToken";
constexpr const char* kUploadPath = "/ZPXIntegrationService/ZPXIntegrationService.svc/UpdateAssetVerificationDetails";

// The account the service gave this program.
constexpr const char* kIngramUser = "Zt4mWq9LxR2bNc7HsY1pKg==";
constexpr const char* kIngramPassword = "Hd3sPq8VmT6eLr1/JxWaNg==";

// Where clients leave room for the token in their JSON.
constexpr const char* kTokenPlaceholder = "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX";

constexpr size_t kTokenCapacity = 64;
constexpr size_t kSerialCapacity = 64;

// A token, or the queue result that ends the item: 1 when the service could not be reached
// (retried), -1 when it refused the account.
int GetToken(std::string& token) {
  WriteLog("Ingram get token\n", 0);
  const std::string login = LoginBody(kIngramUser, kIngramPassword);
  WriteLog("Ingram Curl\n", 0);
  std::string answer;
  int curl = Curl_HTTP_Request("POST", kJsonContentType, "", "", ServiceUrl(GetHosts().ingram, kTokenPath), login,
                               answer);
  WriteLogF(0, "Ingram Curl result: %d\n", curl);
  if (curl != CURLE_OK || !JsonFlagIsTrue(answer, "IsSuccess") ||
      JSON_GetValue(answer, "Token", token, kTokenCapacity) == 0 || token.empty()) {
    WriteLogF(0, "Ingram Build Request : %d\n", 0);
    return curl != CURLE_OK ? 1 : -1;
  }
  return 0;
}

}  // namespace

int Ingram_DeviceUpload(const std::string& request) {
  WriteLog("Ingram JSON Request:\n" + MaskSecrets(request) + "\n\n", 0);
  std::string token;
  if (int refused = GetToken(token); refused != 0) return refused;

  std::string upload = request;
  if (size_t at = upload.find(kTokenPlaceholder); at != std::string::npos) {
    upload.replace(at, std::string(kTokenPlaceholder).size(), token);
  }
  WriteLogF(0, "Ingram Build Request : %d\n", 1);
  WriteLog("Ingram Curl 2\n", 0);
  std::string answer;
  int curl = Curl_HTTP_Request("POST", kJsonContentType, "", "", ServiceUrl(GetHosts().ingram, kUploadPath), upload,
                               answer);
  WriteLogF(0, "Ingram Curl 2 result: %d\n", curl);
  if (curl != CURLE_OK) return 1;
  if (!JsonFlagIsTrue(answer, "IsSuccess")) {
    // The client's request, as it came: the one sent carries the token.
    std::string serial;
    JSON_GetValue(request, "vSerialNumber", serial, kSerialCapacity);
    WriteLog("\n\nIngram Upload Error (SN# " + serial + ")\nRequest:\n" + MaskSecrets(request) + "\nResponse:\n" +
                 MaskSecrets(answer) + "\n\n",
             0);
    WriteLog("\nReturning DBUPLOAD_ERR\n", 0);
    return -1;
  }
  WriteLog("\nReturning DBUPLOAD_SUCCESS\n", 0);
  return 0;
}
