/*
 * Performs one libcurl easy transfer per call and logs around it with secrets masked. Request
 * builds a handle and sets the protocol limits, timeouts and TLS trust. For a URL containing a
 * fixed word it also sets a client key. The answer body is collected through Collect into the
 * caller's string, bounded by the limits. Headers and handle are freed before the libcurl code is
 * returned. The two public functions differ only in their limits and in whether the answer is
 * logged.
 */
#include "foundation/http_request.h"

#include <curl/curl.h>

#include <algorithm>

#include "foundation/curl_tls.h"
#include "foundation/hosts.h"
#include "foundation/log.h"
#include "foundation/secret_mask.h"
#include "platform/fs.h"

namespace {

// A stalled service must not hold the deferred queue for ever.
constexpr int64_t kConnectTimeoutMs = 15000;

// The key password of the Cisco client key, fixed by that service's set-up.
constexpr const char* kCiscoKeyPassword = "Kq8vRm305!";

// The write target: the caller's response string and the byte count it may reach.
struct Answer {
  std::string& text;
  size_t max;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  Answer& answer = *static_cast<Answer*>(user);
  // Returning 0 instead of the chunk size makes libcurl stop with CURLE_WRITE_ERROR. The test
  // compares the chunk with the room left, so the sum cannot overflow: with max 10 and 8 bytes
  // held, a 4-byte chunk is refused.
  if (size * count > answer.max - answer.text.size()) return 0;
  answer.text.append(data, size * count);
  return size * count;
}

// With detailed logging, libcurl's own account of the connection (never headers or data,
// which carry credentials).
int Trace(CURL*, curl_infotype type, char* data, size_t size, void*) {
  if (type == CURLINFO_TEXT) WriteLog("  curl: " + std::string(data, size), 0);
  return 0;
}

bool SendsBody(const std::string& method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

int Request(const std::string& method, const std::string& content_type, const std::string& header2,
            const std::string& header3, const std::string& url, const std::string& body, std::string& response,
            const HttpRequestLimits& limits, bool hide_answer) {
  WriteLog("\n\nCurl_HTTP_Request()\n", 0);
  WriteLogF(0, "Type: %s\n", method.c_str());
  WriteLogF(0, "Content Type: %s\n", content_type.c_str());
  WriteLog("URL: " + MaskSecrets(url) + "\n", 0);
  WriteLog("\nData: \n" + MaskSecrets(body), 0);

  response.clear();
  // Without a ready library no handle is made, and the caller gets CURLE_FAILED_INIT with an empty
  // response.
  CURL* curl = CurlLibraryReady() ? curl_easy_init() : nullptr;
  if (curl == nullptr) return CURLE_FAILED_INIT;

  std::string bundle_path;
  std::string key_path;
  // Keeps libcurl from using signals for its timeouts, which matters when requests run on several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "https");
  // Only http and https are allowed, also after redirects, so a followed redirect cannot switch to
  // another scheme.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // libcurl takes 0 as "no limit": a spent time limit still allows a millisecond.
  long time_ms = static_cast<long>(std::max<int64_t>(limits.time_ms, 1));
  // The connect phase gets the smaller of the total limit and 15 s: a 5000 ms limit connects
  // within 5000 ms, and the default 120000 connects within 15000.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min<long>(time_ms, kConnectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, time_ms);
  ApplyTlsTrust(curl, bundle_path);
  // Any URL containing this word, in its host, path or query alike, gets the client key from the
  // hosts settings, resolved to a file path.
  if (url.find("cisco") != std::string::npos) {
    key_path = fs::Resolve(GetHosts().client_key);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLKEYTYPE, "PEM");
    curl_easy_setopt(curl, CURLOPT_SSLKEY, key_path.c_str());
    curl_easy_setopt(curl, CURLOPT_KEYPASSWD, kCiscoKeyPassword);
  }

  curl_slist* headers = nullptr;
  // The content type is passed as a whole header line; GET sends none.
  if (method != "GET" && !content_type.empty()) headers = curl_slist_append(headers, content_type.c_str());
  if (!header2.empty()) headers = curl_slist_append(headers, header2.c_str());
  if (!header3.empty()) headers = curl_slist_append(headers, header3.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  if (LogLevel() >= 2) {
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Trace);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  }
  if (SendsBody(method)) {
    // POSTFIELDS uses the caller's buffer in place rather than copying it; the explicit size lets
    // the body contain NUL bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  Answer answer{response, limits.max_response};
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);

  CURLcode result = curl_easy_perform(curl);
  // The response is logged even after a failure, when it may be partial.
  WriteLog("\n\nResponse:\n" + (hide_answer ? std::string("****") : MaskSecrets(response)) + "\n\n", 0);
  if (result != CURLE_OK) WriteLogF(0, "Curl_HTTP_Request: %s\n", curl_easy_strerror(result));
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}

}  // namespace

int Curl_HTTP_Request(const std::string& method, const std::string& content_type, const std::string& header2,
                      const std::string& header3, const std::string& url, const std::string& body,
                      std::string& response, const HttpRequestLimits& limits) {
  return Request(method, content_type, header2, header3, url, body, response, limits, false);
}

int Curl_HTTP_RequestHidingAnswer(const std::string& method, const std::string& content_type,
                                  const std::string& header2, const std::string& header3, const std::string& url,
                                  const std::string& body, std::string& response) {
  // Uses the default limits: 120 s and no size cap.
  return Request(method, content_type, header2, header3, url, body, response, HttpRequestLimits(), true);
}
