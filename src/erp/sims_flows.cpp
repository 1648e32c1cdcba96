// The two Vadis SIMS flows: the queue's key refresh (test environment) and the erasure
// notification of an XML upload (acceptance environment).
#include <string>

#include "erp/http_services.h"
#include "erp/service_requests.h"
#include "erp/sims_app_key.h"
#include "foundation/hosts.h"
#include "foundation/http_request.h"
#include "foundation/json_helpers.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"

namespace {

constexpr const char* kNotifyPath = "/Erasure/Notify";
constexpr size_t kSerialCapacity = 64;

}  // namespace

// Only fetches the bearer for the configured host, which SimsBearer keeps when it is a key. The
// bearer itself is dropped here, and SimsBearer's 1 or -1 is returned unchanged.
int SimsRefreshKey(const std::string& request) {
  // The request is only logged, with its secrets masked; nothing in this function sends it.
  WriteLog("JSON Request:\n" + MaskSecrets(request) + "\n\n", 0);
  std::string bearer;
  if (int result = SimsBearer(GetHosts().sims, bearer); result != 0) return result;
  WriteLogF(0, "Build Request : %d\n", 0);
  return 0;
}

// The serial is read only for the error log; when the member is missing it stays empty and the
// notification is still sent.
bool Sims_System_Notification(const std::string& body) {
  std::string serial;
  JSON_GetValue(body, "System_Serial_Number", serial, kSerialCapacity);
  return Sims_System_Notification(body, serial);
}

bool Sims_System_Notification(const std::string& body, const std::string& serial) {
  WriteLog("\nSims_System_Notification()\n", 0);
  const std::string host = GetHosts().sims_uat;
  std::string bearer;
  // Any bearer failure, unreachable or refused, ends as false without posting.
  if (SimsBearer(host, bearer) != 0) return false;

  std::string answer;
  // The transfer's return is not checked; the outcome rests only on the answer's Success flag.
  Curl_HTTP_Request("POST", kJsonContentType, "Authorization: Bearer " + bearer, "", ServiceUrl(host, kNotifyPath),
                    body, answer);
  if (!JsonFlagIsTrue(answer, "Success")) {
    WriteLog("\n\nSims Notification Error (SN# " + serial + ")\nRequest:\n" + MaskSecrets(body) + "\nResponse:\n" +
                 MaskSecrets(answer) + "\n\n",
             0);
    return false;
  }
  return true;
}
