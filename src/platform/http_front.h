// The HTTP front: one listener per address:port, with handlers registered by path prefix.
// HTTP boot, the Chromebook endpoint and the console all serve through it; owners that serve
// on the same address:port share one front (HttpFront::Shared).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/service.h"

struct HttpRequest {
  std::string method;                         // "GET", "POST", ...
  std::string path;                           // the URL's path, percent-decoded, no query
  std::map<std::string, std::string> query;   // decoded query arguments
  std::map<std::string, std::string> headers; // names in lower case
  std::string body;                           // raw bytes as sent
  std::string client_address;                 // dotted IPv4 (or IPv6 text) of the peer
};

// A response whose body and headers are fixed, built once and queued for every request that
// answers with it (a cached boot file). Made by HttpFront::Prepare; immutable, any thread.
class HttpPrepared;

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;
  // When set, the prepared response is sent with `status` and every other field is ignored.
  std::shared_ptr<const HttpPrepared> prepared;
  // One of the four bodies: `stream` when set, else `file_fd` when >= 0, else `shared_body`
  // when set, else `body`.
  std::string body;
  std::shared_ptr<const std::string> shared_body;  // served without a copy, kept alive meanwhile
  int file_fd = -1;                                // closed by the front after sending
  uint64_t file_size = 0;
  // Pull-style body of unknown length: fills up to `max` bytes at `pos` and returns the count,
  // 0 to wait and be called again, or -1 at the end. It may block briefly (at most ~1 s) and
  // must end once the front is stopping.
  std::function<ssize_t(uint64_t pos, char* buffer, size_t max)> stream;
  // Answers nothing: the connection is closed without a response (curl reports an empty
  // reply), so a client that is not served is not left waiting either.
  bool close = false;

  static HttpResponse Text(int status, std::string text);
  static HttpResponse Close();
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

// The answer to one request, given once from any thread, now or later. A request whose
// every HttpReply copy is dropped unanswered gets its connection closed; so does one still
// waiting when the front stops. Answers after that are dropped.
class HttpReply {
 public:
  struct State;
  explicit HttpReply(std::shared_ptr<State> state) : state_(std::move(state)) {}
  void Send(HttpResponse response) const;

 private:
  std::shared_ptr<State> state_;
};

// A handler that may answer later: waiting for its answer holds no front thread.
using HttpLaterHandler = std::function<void(const HttpRequest&, HttpReply)>;

// What one owner serves under one prefix: `handler`, or else `later`.
struct HttpRoute {
  HttpHandler handler;
  HttpLaterHandler later;
  size_t max_body = 0;      // 0: the front's max_body
  bool keep_first = false;  // a longer body keeps its first max_body bytes instead of a 413
};

struct HttpFrontOptions {
  size_t max_body = 16 * 1024 * 1024;  // larger bodies are refused with 413 before the handler
  // 0: a thread per connection, so a handler or stream may block (the console's event
  // stream). Otherwise this many threads serve every connection through epoll; handlers and
  // streams must then answer at once.
  unsigned threads = 0;
  unsigned connection_limit = 0;    // open connections at once; 0 leaves the library's limit
  unsigned per_address_limit = 0;   // open connections of one client address; 0 none
  unsigned idle_timeout_seconds = 120;  // a connection silent this long is closed
  // Both set: the front speaks HTTPS only, with this certificate (chain) and key in PEM.
  std::string tls_certificate_pem = {};
  std::string tls_key_pem = {};
};

class HttpFront : public Service {
 public:
  // `port` 0 takes a free port (see Port() after Start).
  HttpFront(std::string address, uint16_t port, HttpFrontOptions options = {});
  ~HttpFront() override;

  // The started front of address:port, shared by every owner that asks for it: started by
  // the first (with its options; owners of one listener ask for the same kind), stopped
  // once the last owner lets its pointer go. Owners remove their routes before they go.
  // Null when it cannot listen, with the system's error code and a text; port 0 gives a
  // front of its own on a free port, which later owners can then share by that port.
  static std::shared_ptr<HttpFront> Shared(const std::string& address, uint16_t port, const HttpFrontOptions& options,
                                           int* error_code = nullptr, std::string* error = nullptr);

  // Builds `response` (a `body` or `shared_body` with its headers) once for many requests;
  // null when it cannot be built. Prepared responses may outlive the front.
  static std::shared_ptr<const HttpPrepared> Prepare(const HttpResponse& response);

  // Routes may be added and removed while the front runs; the longest matching prefix serves
  // a request, and a path no prefix matches gets 404. False when the prefix is taken.
  bool Handle(const std::string& prefix, HttpHandler handler);
  bool Handle(const std::string& prefix, HttpRoute route);
  // No call of the prefix's route starts any more; true once none runs, waiting at most
  // `timeout` (call again to wait more). Answers a later route still owes are not waited for.
  bool Remove(const std::string& prefix, std::chrono::milliseconds timeout);

  bool Start() override;
  void RequestStop() override;
  bool Join(std::chrono::milliseconds timeout) override;

  uint16_t Port() const { return port_; }
  const std::string& Address() const { return address_; }
  bool Stopping() const { return stopping_.load(); }
  // The reason the last Start failed ("" after a good start), and its system error code.
  const std::string& Error() const { return error_; }
  int ErrorCode() const { return error_code_; }

  struct Impl;
  struct Route;
  struct Pending;

 private:
  std::string address_;
  uint16_t port_;
  HttpFrontOptions options_;
  std::mutex routes_mutex_;
  std::vector<std::shared_ptr<Route>> routes_;
  std::vector<std::shared_ptr<Route>> draining_;  // removed, with calls that may still run
  std::mutex pending_mutex_;                       // pending_ and the stop of new waits
  std::set<std::shared_ptr<Pending>> pending_;     // requests waiting for a later answer
  std::atomic<bool> stopping_{false};
  std::string error_;
  int error_code_ = 0;
  std::mutex mutex_;  // the daemon and its stopper
  void* daemon_ = nullptr;
  std::thread stopper_;
  std::shared_future<void> stopped_;

  friend struct Impl;
};
