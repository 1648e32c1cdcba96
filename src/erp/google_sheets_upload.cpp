// The Google Sheets flow: a new row POSTed to the active database profile's sheet-to-JSON
// address, or the row of a serial number updated with PATCH.
#include <curl/curl.h>

#include <string>

#include "database/active_database.h"
#include "database/sheet_columns.h"
#include "erp/http_services.h"
#include "erp/service_requests.h"
#include "foundation/http_request.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

constexpr const char* kSerialColumn = "System_Serial_Number";

}  // namespace

int GoogleSheetsUpload(const std::string& request, const std::string& key) {
  std::shared_ptr<const DatabaseModel> model = ActiveDatabase();
  if (model == nullptr || model->profile.server.empty()) {
    WriteLog("GoogleSheetsUpload: no database URL\n", 0);
    return -1;
  }
  const DatabaseProfile& profile = model->profile;
  std::string method = "POST";
  std::string url = profile.server;
  if (request.find(kSerialColumn) == std::string::npos) {
    method = "PATCH";
    // The key as one path segment: a blank, "/", "?" or "#" in a serial must not change the address.
    url += "/" + std::string(kSerialColumn) + "/" + PercentEncode(key);
  }
  std::string answer;
  if (Curl_HTTP_Request(method, kJsonContentType, SheetApiKeyHeader(profile), "", url, request, answer) != CURLE_OK) return 1;
  return answer.find(kSerialColumn) != std::string::npos ? 0 : -1;
}
