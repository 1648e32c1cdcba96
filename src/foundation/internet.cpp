/*
 * Holds the process-wide Internet access state and opens GET requests through it. OpenSession
 * snapshots the access settings into an immutable Session behind a mutex. OpenWith copies that
 * snapshot's proxy into each request's options, tries HTTPS then HTTP in each round through
 * Attempt, and retries with a one-second pause. https_disabled, connected and test_passed are
 * atomics shared by all threads. A session must be opened, as TestForInternetConnection does,
 * before OpenURL can return any request.
 */
#include "foundation/internet.h"

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "foundation/curl_tls.h"
#include "foundation/hosts.h"
#include "foundation/internet_settings.h"
#include "foundation/log.h"
#include "foundation/parts.h"
#include "foundation/process_metrics.h"
#include "foundation/secret_mask.h"
#include "platform/clock.h"

namespace {

// The access settings a request is opened with. Immutable once opened: a new test opens a
// new one, and requests in flight keep the one they started with.
struct Session {
  std::string proxy;  // "" for the system's own access
  std::string proxy_user;
  std::string proxy_password;
};

std::mutex session_mutex;
std::shared_ptr<const Session> session;
std::atomic<bool> https_disabled{false};
std::atomic<bool> connected{false};
std::atomic<bool> test_passed{false};

// Returns a copy of the pointer taken under the lock, so the caller keeps its Session alive even
// if it is closed or replaced meanwhile.
std::shared_ptr<const Session> CurrentSession() {
  std::lock_guard<std::mutex> lock(session_mutex);
  return session;
}

bool OpenSession() {
  if (!CurlLibraryReady()) return false;
  InternetSettings s = GetInternetSettings();
  auto opened = std::make_shared<Session>();
  // "N/A" maps to the empty proxy, which RequestOptions reads as the system's own access.
  if (s.proxy != "N/A") opened->proxy = s.proxy;
  if (ProxyCredentialsUsable(s.proxy_user, s.proxy_password)) {
    opened->proxy_user = s.proxy_user;
    opened->proxy_password = s.proxy_password;
  }
  std::lock_guard<std::mutex> lock(session_mutex);
  session = opened;
  return true;
}

void CloseSession() {
  std::lock_guard<std::mutex> lock(session_mutex);
  session.reset();
}

std::string WithScheme(const std::string& address, const char* scheme) {
  size_t sep = address.find("://");
  return scheme + (sep == std::string::npos ? address : address.substr(sep + 3));
}

enum class Outcome { kOpened, kRefused, kUnreachable };

// `refused_status`, when given, gets the status of an answer that is not a success.
Outcome Attempt(std::unique_ptr<InternetRequest>& request, const std::string& url, const RequestOptions& options,
                long* refused_status) {
  request = std::make_unique<InternetRequest>(url, options);
  // An unreachable request is left in `request` so the caller can still read its TransportError
  // for the log.
  if (!request->Opened()) return Outcome::kUnreachable;
  long status = request->Status();
  if (status >= 200 && status < 300) return Outcome::kOpened;
  WriteLogF(0, "HTTP status %ld for %s\n", status, MaskSecrets(url).c_str());
  if (refused_status != nullptr) *refused_status = status;
  request.reset();
  return Outcome::kRefused;
}

std::unique_ptr<InternetRequest> OpenWith(const std::string& address, int retry_count, RequestOptions options,
                                          long* refused_status = nullptr) {
  if (refused_status != nullptr) *refused_status = 0;
  if (retry_count < 0) return nullptr;
  const std::string logged = MaskSecrets(address);  // addresses may carry access words
  std::shared_ptr<const Session> current = CurrentSession();
  if (!current) return nullptr;
  options.proxy = current->proxy;
  options.proxy_user = current->proxy_user;
  options.proxy_password = current->proxy_password;
  options.reload = retry_count == 1;

  std::unique_ptr<InternetRequest> request;
  // n counts rounds of HTTPS-then-HTTP; with retry_count 2 the rounds are n = 1, 2 and 3, with
  // "retry 1" and "retry 2" logged between them.
  for (int n = 1;; ++n) {
    bool tried_https = false;
    if (!https_disabled.load()) {
      tried_https = true;
      Outcome o = Attempt(request, WithScheme(address, "https://"), options, refused_status);
      if (o == Outcome::kOpened) return request;
      if (o == Outcome::kRefused) return nullptr;
      WriteLogF(0, "HTTPS connection failed for %s.  Trying HTTP connection.\n", logged.c_str());
      WriteLogF(0, "Error Code = %d\n", request->TransportError());
    }
    Outcome o = Attempt(request, WithScheme(address, "http://"), options, refused_status);
    if (o == Outcome::kOpened) {
      // exchange makes the switch and its log line happen once, even when several threads succeed
      // over HTTP at the same moment.
      if (tried_https && !https_disabled.exchange(true)) {
        WriteLog("HTTP worked.  HTTPS connections disabled\n", 0);
      }
      return request;
    }
    if (o == Outcome::kRefused) return nullptr;
    WriteLogF(0, "HTTP connection failed for %s.  Aborting.\n", logged.c_str());
    WriteLogF(0, "Error Code = %d\n", request->TransportError());
    if (n > retry_count) return nullptr;
    WriteLogF(0, "OpenURL retry %d\n", n);
    Sleep(1000);
  }
}

// The test file starts with a byte-order mark and the UTF-16 text "ZPX Ne".
bool IsTestText(const char* bytes, size_t size) {
  static const char kExpected[] = "ZPX Ne";
  if (size < 2 + 12) return false;
  // Only FE FF marks big-endian; any other first two bytes are read as little-endian. Each of the
  // six characters must have a zero high byte and the expected low byte.
  bool big_endian = static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF;
  for (size_t i = 0; i < 6; ++i) {
    char high = bytes[2 + 2 * i + (big_endian ? 0 : 1)];
    char low = bytes[2 + 2 * i + (big_endian ? 1 : 0)];
    if (high != 0 || low != kExpected[i]) return false;
  }
  return true;
}

// Reads the test file's body: at most 4,096 bytes, ending early when the announced length
// has arrived.
size_t ReadTestBody(InternetRequest& request, char* area, size_t capacity) {
  std::string length_text;
  if (!request.QueryHeader("Content-Length", length_text)) {
    WriteLogF(0, "filesize query error: %d\n", request.TransportError());
    return 0;
  }
  // A missing or non-numeric length parses as 0, so nothing is read; a length above capacity still
  // stops at capacity.
  uint64_t length = std::strtoull(length_text.c_str(), nullptr, 10);
  size_t got = 0;
  while (got < capacity && got < length) {
    int64_t n = request.Read(area + got, capacity - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

}  // namespace

std::unique_ptr<InternetRequest> OpenURL(const std::string& address, int retry_count, long* refused_status) {
  return OpenWith(address, retry_count, RequestOptions(), refused_status);
}

// Returns 0 without touching the request when either credential is empty, "N/A" or "NA" after
// trimming.
int SetProxyCredentials(InternetRequest* request, const std::string& user, const std::string& password) {
  if (request == nullptr || !ProxyCredentialsUsable(user, password)) return 0;
  request->SetProxyCredentials(user, password);
  return 1;
}

int TestForInternetConnection(bool force) {
  if (!OpenSession()) {
    WriteLog("InternetHandle not able to access\n", 0);
    CloseSession();
    connected = false;
    test_passed = false;
    return 0;
  }
  bool good = false;
  std::string host = GetHosts().download_server;
  if (host.empty()) {
    WriteLog("No DOWNLOAD_SERVER in config/hosts.ini: Internet connection not tested\n", 0);
  } else {
    std::string address = "http://" + host + "/software/HTTP_TEST.txt";
    RequestOptions quick;
    quick.connect_timeout_ms = 3000;
    quick.stall_timeout_s = 5;
    std::unique_ptr<InternetRequest> request = OpenWith(address, 0, quick);
    if (request) {
      InternetSettings s = GetInternetSettings();
      // These are applied after the open, so they reach only later sends of this request.
      SetProxyCredentials(request.get(), s.proxy_user, s.proxy_password);
      char area[4096];
      size_t got = ReadTestBody(*request, area, sizeof area);
      good = IsTestText(area, got);
    }
    WriteLog(address + (good ? " --> good!\n" : " --> no connection\n"), 0);
  }
  int result = 0;
  // A forced test keeps the session even after a failed fetch; the result then reflects only
  // whether the session is still open.
  if (force || good) {
    result = InternetSessionOpen() ? 1 : 0;
  } else {
    CloseSession();
  }
  connected = result == 1;
  test_passed = good;
  return result;
}

bool InternetConnected() { return connected.load(); }

bool InternetTestPassed() { return test_passed.load(); }

bool InternetSessionOpen() { return CurrentSession() != nullptr; }

bool HttpsDisabled() { return https_disabled.load(); }

void ResetInternetAccess() {
  CloseSession();
  https_disabled = false;
  connected = false;
  test_passed = false;
}

void RegisterFoundationInternet(Parts& parts) {
  RegisterFoundationMetrics();
  // Reloads the settings before each test so that an edited file is used.
  parts.test_internet_connection = [] {
    LoadInternetSettings();
    return TestForInternetConnection(false) == 1;
  };
}
