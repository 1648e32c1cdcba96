/*
 * Gets a bearer value for a host in two calls: a token request that posts the service account's
 * login, then a key request that sends that token as a bearer. A key from the second call is kept
 * per host in a mutex-guarded map, so later calls for the same host return it without any request.
 * When only the token comes back, it is returned but not kept.
 */
#include "erp/sims_app_key.h"

#include <curl/curl.h>

#include <map>
#include <mutex>

#include "erp/service_requests.h"
#include "foundation/http_request.h"
#include "foundation/json_helpers.h"

namespace {

constexpr const char* kTokenPath = "/Account/GenerateToken";
constexpr const char* kKeyPath = "/AppKey/Get";

// The account the service gave this program.
constexpr const char* kSimsUser = "ZPX";
constexpr const char* kSimsPassword = "Kq8vRm305!";

constexpr size_t kSimsTextCapacity = 300;

// Kept per host, so that a key never goes to an environment that did not issue it.
struct KeptKeys {
  std::mutex mutex;
  std::map<std::string, std::string> by_host;
};

// A function-local static built on first use, so the map and its mutex exist before any caller
// locks them.
KeptKeys& Keys() {
  static KeptKeys keys;
  return keys;
}

std::string KeptKey(const std::string& host) {
  std::lock_guard<std::mutex> lock(Keys().mutex);
  auto found = Keys().by_host.find(host);
  return found == Keys().by_host.end() ? std::string() : found->second;
}

void KeepKey(const std::string& host, const std::string& key) {
  std::lock_guard<std::mutex> lock(Keys().mutex);
  Keys().by_host[host] = key;
}

}  // namespace

int SimsBearer(const std::string& host, std::string& bearer) {
  bearer = KeptKey(host);
  if (!bearer.empty()) return 0;

  const std::string login = LoginBody(kSimsUser, kSimsPassword);
  std::string answer;
  if (Curl_HTTP_Request("POST", kJsonContentType, "", "", ServiceUrl(host, kTokenPath), login, answer) != CURLE_OK) {
    return 1;
  }
  std::string access_token;
  // A login answer with no Access_Token, or an empty one, is a refusal and gives -1 rather than
  // the 1 of an unreachable host.
  if (JSON_GetValue(answer, "Access_Token", access_token, kSimsTextCapacity) == 0 || access_token.empty()) return -1;

  const std::string authorization = "Authorization: Bearer " + access_token;
  if (Curl_HTTP_RequestHidingAnswer("GET", kJsonContentType, authorization, "", ServiceUrl(host, kKeyPath), "",
                                    answer) != CURLE_OK) {
    return 1;
  }
  std::string key;
  // An answer containing "Message" anywhere, or giving an empty value, is not taken as a key; both
  // fall back to the access token.
  if (answer.find("Message") == std::string::npos && JSON_GetValue(answer, "", key, kSimsTextCapacity) != 0 &&
      !key.empty()) {
    KeepKey(host, key);
    bearer = key;
  } else {
    bearer = access_token;
  }
  return 0;
}
