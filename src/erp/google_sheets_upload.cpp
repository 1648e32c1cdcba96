// The Google Sheets flow: a new row POSTed to the active database profile's sheet-to-JSON
// address, or the row of a serial number updated with PATCH.
#include <curl/curl.h>

#include <string>

#include "database/active_database.h"
#include "erp/http_services.h"
#include "erp/service_requests.h"
#include "foundation/http_request.h"
#include "foundation/log.h"

namespace {

constexpr const char* kSerialColumn = "System_Serial_Number";

// The key as one path segment: a blank, "/", "?" or "#" in a serial must not change the
// address.
std::string PathSegment(const std::string& key) {
  char* escaped = curl_easy_escape(nullptr, key.c_str(), static_cast<int>(key.size()));
  if (escaped == nullptr) return {};
  std::string segment = escaped;
  curl_free(escaped);
  return segment;
}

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
    url += "/" + std::string(kSerialColumn) + "/" + PathSegment(key);
  }
  std::string api_key;
  if (!profile.json_key_name.empty()) api_key = profile.json_key_name + ": " + profile.json_key_value;
  std::string answer;
  if (Curl_HTTP_Request(method, kJsonContentType, api_key, "", url, request, answer) != CURLE_OK) return 1;
  return answer.find(kSerialColumn) != std::string::npos ? 0 : -1;
}
