/*
 * Serves HTTP or HTTPS through libmicrohttpd and sends each request to the registered route whose
 * prefix is the longest match for its URL. For each request the library calls Answer repeatedly:
 * the first call picks the route and attaches an Upload, later calls pass body chunks to Collect,
 * and the last one runs the handler and queues the reply. A route without a handler answers later
 * through an HttpReply, whose shared Pending either suspends the connection or blocks its thread
 * until Deliver sets a response. Route counters let Remove wait for running calls, and RequestStop
 * closes waiting requests before a separate thread stops the daemon for Join.
 */
#include "platform/http_front.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

// One registered prefix, shared by routes_, draining_ and each Upload that chose it; `running`
// counts calls inside the route, and `removed` stops new ones.
struct HttpFront::Route {
  std::string prefix;
  HttpRoute route;
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
  bool removed = false;

  // Counts a call in; false once the route is removed.
  bool Enter() {
    std::lock_guard<std::mutex> lock(mutex);
    if (removed) return false;
    ++running;
    return true;
  }
  // The last call to leave wakes Remove, which waits on `idle`.
  void Leave() {
    std::lock_guard<std::mutex> lock(mutex);
    if (--running == 0) idle.notify_all();
  }
};

// A request waiting for a later answer. The connection is suspended (epoll pool) or its
// thread waits (thread per connection) until `response` is set.
struct HttpFront::Pending {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<HttpResponse> response;
  MHD_Connection* connection = nullptr;
  bool suspended = false;

  // Only the first response counts; a later one, such as the Close from a dropped HttpReply, is
  // ignored. A suspended connection is resumed so the library calls Answer again, and a blocked
  // thread is woken.
  void Deliver(HttpResponse reply) {
    std::lock_guard<std::mutex> lock(mutex);
    if (response) return;
    response = std::move(reply);
    if (suspended && connection != nullptr) {
      suspended = false;
      MHD_resume_connection(connection);
    }
    answered.notify_all();
  }
};

struct HttpReply::State {
  explicit State(std::shared_ptr<HttpFront::Pending> p) : pending(std::move(p)) {}
  // When the last copy of an HttpReply goes away, this delivers Close; after a Send it does
  // nothing, and otherwise it closes the connection rather than leaving it waiting.
  ~State() { pending->Deliver(HttpResponse::Close()); }
  std::shared_ptr<HttpFront::Pending> pending;
};

void HttpReply::Send(HttpResponse response) const { state_->pending->Deliver(std::move(response)); }

namespace {

// Per-request state kept in the library's con_cls slot from the first Answer call until Completed
// deletes it.
struct Upload {
  std::shared_ptr<HttpFront::Route> route;  // chosen when the request line arrived
  std::string body;
  bool too_large = false;
  std::shared_ptr<HttpFront::Pending> pending;  // set while a later answer is awaited
};

MHD_Result CollectValue(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(cls);
  // A repeated argument name keeps its last value, and a null key or value becomes "".
  std::string name = key ? key : "";
  (*values)[name] = value ? value : "";
  return MHD_YES;
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(cls);
  std::string name = key ? key : "";
  // Header names are lowercased so look-ups do not depend on the client's case; values are kept as
  // sent.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  (*values)[name] = value ? value : "";
  return MHD_YES;
}

std::string PeerAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return {};
  // Zeroed first, so an unknown family or a failed inet_ntop gives "".
  char text[INET6_ADDRSTRLEN] = {};
  if (info->client_addr->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr, text, sizeof text);
  } else if (info->client_addr->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr, text, sizeof text);
  }
  return text;
}

struct StreamState {
  std::function<ssize_t(uint64_t, char*, size_t)> read;
};

ssize_t ReadStream(void* cls, uint64_t pos, char* buf, size_t max) {
  auto* state = static_cast<StreamState*>(cls);
  ssize_t n = state->read(pos, buf, max);
  // Any negative result ends the stream instead of reporting an error.
  if (n < 0) return MHD_CONTENT_READER_END_OF_STREAM;
  return n;
}

void FreeStream(void* cls) { delete static_cast<StreamState*>(cls); }

void FreeShared(void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }

// Chooses a body in fixed order: stream, then file descriptor, then shared text, then copied text;
// the stream is moved out of `r`.
MHD_Response* BuildResponse(HttpResponse& r) {
  if (r.stream) {
    auto* state = new StreamState{std::move(r.stream)};
    // The length is unknown, so the body ends when ReadStream reports the end; FreeStream deletes
    // the state with the response.
    return MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64 * 1024, ReadStream, state, FreeStream);
  }
  if (r.file_fd >= 0) {
    MHD_Response* response = MHD_create_response_from_fd64(r.file_size, r.file_fd);
    // Once the response exists the library owns the descriptor, so it is closed here only when
    // creation fails.
    if (response == nullptr) ::close(r.file_fd);
    return response;
  }
  if (r.shared_body) {
    // A heap copy of the shared pointer keeps the text alive while the library sends from it
    // without copying; FreeShared drops that copy.
    auto* keep = new std::shared_ptr<const std::string>(r.shared_body);
    return MHD_create_response_from_buffer_with_free_callback_cls(
        (*keep)->size(), const_cast<char*>((*keep)->data()), FreeShared, keep);
  }
  // MUST_COPY lets `r.body` be destroyed as soon as this returns.
  return MHD_create_response_from_buffer(r.body.size(), r.body.data(), MHD_RESPMEM_MUST_COPY);
}

void AddHeaders(MHD_Response* response, const HttpResponse& r) {
  if (!r.content_type.empty()) MHD_add_response_header(response, "Content-Type", r.content_type.c_str());
  for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
}

}  // namespace

// Owns one built response that Queue can queue many times; it is destroyed with its last shared
// owner.
class HttpPrepared {
 public:
  explicit HttpPrepared(MHD_Response* response) : response_(response) {}
  ~HttpPrepared() { MHD_destroy_response(response_); }
  HttpPrepared(const HttpPrepared&) = delete;
  HttpPrepared& operator=(const HttpPrepared&) = delete;
  MHD_Response* Get() const { return response_; }

 private:
  MHD_Response* response_;
};

struct HttpFront::Impl {
  static std::shared_ptr<Route> FindRoute(HttpFront* front, const std::string& path) {
    std::lock_guard<std::mutex> lock(front->routes_mutex_);
    std::shared_ptr<Route> best;
    for (const auto& r : front->routes_) {
      // A plain prefix test, so "/api" also matches "/apix", and the longest match wins; routes in
      // draining_ are never chosen, and null means no route.
      if (path.compare(0, r->prefix.size(), r->prefix) == 0 && (!best || r->prefix.size() > best->prefix.size())) {
        best = r;
      }
    }
    return best;
  }

  static void Collect(HttpFront* front, Upload* upload, const char* data, size_t size) {
    size_t cap = front->options_.max_body;
    bool keep_first = false;
    if (upload->route) {
      // A route's positive max_body overrides the front's.
      if (upload->route->route.max_body > 0) cap = upload->route->route.max_body;
      keep_first = upload->route->route.keep_first;
    }
    // Example: with a cap of 10, a body of 8 and a chunk of 5, keep_first keeps 2 more bytes;
    // otherwise too_large is set and the request later gets 413.
    if (upload->body.size() + size <= cap) {
      upload->body.append(data, size);
    } else if (keep_first) {
      upload->body.append(data, cap - upload->body.size());
    } else {
      upload->too_large = true;
    }
  }

  static MHD_Result Queue(MHD_Connection* connection, HttpResponse& reply) {
    // Returning MHD_NO makes the library close the connection without a response.
    if (reply.close) return MHD_NO;
    auto status = static_cast<unsigned>(reply.status);
    if (reply.prepared) return MHD_queue_response(connection, status, reply.prepared->Get());
    MHD_Response* response = BuildResponse(reply);
    if (response == nullptr) return MHD_NO;
    AddHeaders(response, reply);
    MHD_Result result = MHD_queue_response(connection, status, response);
    // Only this reference is dropped; the library keeps its own for the queued response.
    MHD_destroy_response(response);
    return result;
  }

  // Runs a later route; what it has not answered by the time it returns is waited for
  // without holding a pool thread (the connection is suspended).
  static MHD_Result AnswerLater(HttpFront* front, MHD_Connection* connection, Upload* upload,
                                const HttpRequest& request) {
    auto pending = std::make_shared<Pending>();
    pending->connection = connection;
    upload->route->route.later(request, HttpReply(std::make_shared<HttpReply::State>(pending)));
    // Leave comes as soon as `later` returns, so Remove waits for the call, not for the answer.
    upload->route->Leave();
    {
      std::lock_guard<std::mutex> lock(front->pending_mutex_);
      // The stopping flag is checked under the same lock as the insertion, so a request added
      // after RequestStop copied the set is closed here.
      if (front->stopping_.load()) pending->Deliver(HttpResponse::Close());
      front->pending_.insert(pending);
    }
    upload->pending = pending;
    std::unique_lock<std::mutex> lock(pending->mutex);
    // With a pool the connection is suspended and the thread freed until Deliver resumes it; with
    // threads at 0 suspension is not enabled, so this thread blocks.
    if (!pending->response && front->options_.threads > 0) {
      pending->suspended = true;
      MHD_suspend_connection(connection);
      return MHD_YES;
    }
    pending->answered.wait(lock, [&] { return pending->response.has_value(); });
    lock.unlock();
    return Resumed(front, connection, upload);
  }

  static MHD_Result Resumed(HttpFront* front, MHD_Connection* connection, Upload* upload) {
    HttpResponse reply;
    {
      std::lock_guard<std::mutex> lock(upload->pending->mutex);
      reply = std::move(*upload->pending->response);
      // Clearing `connection` keeps a later Deliver from resuming a connection already answered.
      upload->pending->connection = nullptr;
    }
    Forget(front, upload);
    return Queue(connection, reply);
  }

  static void Forget(HttpFront* front, Upload* upload) {
    // Called after an answer and again from Completed; the first call resets `pending`, so later
    // calls return at once.
    if (!upload->pending) return;
    {
      std::lock_guard<std::mutex> lock(upload->pending->mutex);
      upload->pending->connection = nullptr;
    }
    std::lock_guard<std::mutex> lock(front->pending_mutex_);
    front->pending_.erase(upload->pending);
    upload->pending.reset();
  }

  static MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char*, const char* upload_data, size_t* upload_size, void** con_cls) {
    auto* front = static_cast<HttpFront*>(cls);
    auto* upload = static_cast<Upload*>(*con_cls);
    // On the first call only the headers are in, so only the route is chosen; MHD_YES asks for
    // more.
    if (upload == nullptr) {
      upload = new Upload();
      upload->route = FindRoute(front, url ? url : "");
      *con_cls = upload;
      return MHD_YES;
    }
    // A pending upload means the connection was resumed after Deliver.
    if (upload->pending) return Resumed(front, connection, upload);
    if (*upload_size > 0) {
      Collect(front, upload, upload_data, *upload_size);
      *upload_size = 0;
      return MHD_YES;
    }

    HttpResponse reply;
    if (upload->too_large) {
      reply = HttpResponse::Text(413, "Request body too large\n");
    } else if (!upload->route || !upload->route->Enter()) {
      reply = HttpResponse::Text(404, "Not found\n");
    } else {
      HttpRequest request;
      request.method = method ? method : "";
      request.path = url ? url : "";
      request.body = std::move(upload->body);
      request.client_address = PeerAddress(connection);
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectValue, &request.query);
      MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request.headers);
      // A route without a handler answers later.
      if (!upload->route->route.handler) return AnswerLater(front, connection, upload, request);
      reply = upload->route->route.handler(request);
      upload->route->Leave();
    }
    return Queue(connection, reply);
  }

  static void Completed(void* cls, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
    auto* upload = static_cast<Upload*>(*con_cls);
    // Forget removes any pending entry before the Upload is deleted.
    if (upload != nullptr) Forget(static_cast<HttpFront*>(cls), upload);
    delete upload;
    *con_cls = nullptr;
  }
};

HttpResponse HttpResponse::Text(int status, std::string text) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(text);
  return r;
}

HttpResponse HttpResponse::Close() {
  HttpResponse r;
  r.close = true;
  return r;
}

HttpFront::HttpFront(std::string address, uint16_t port, HttpFrontOptions options)
    : address_(std::move(address)), port_(port), options_(options) {}

std::shared_ptr<const HttpPrepared> HttpFront::Prepare(const HttpResponse& response) {
  // Streams and descriptors are used up by one send, so they cannot be prepared; a copy is built
  // so `response` keeps its body.
  if (response.stream || response.file_fd >= 0) return nullptr;
  HttpResponse copy = response;
  MHD_Response* built = BuildResponse(copy);
  if (built == nullptr) return nullptr;
  AddHeaders(built, response);
  return std::make_shared<const HttpPrepared>(built);
}

HttpFront::~HttpFront() {
  // The handlers belong to this object: it goes only once none can run any more.
  while (!Join(std::chrono::seconds(1))) {
  }
}

bool HttpFront::Handle(const std::string& prefix, HttpHandler handler) {
  HttpRoute route;
  route.handler = std::move(handler);
  return Handle(prefix, std::move(route));
}

bool HttpFront::Handle(const std::string& prefix, HttpRoute route) {
  std::lock_guard<std::mutex> lock(routes_mutex_);
  for (const auto& r : routes_) {
    // Only live routes are compared, so a prefix still draining can be registered again.
    if (r->prefix == prefix) return false;
  }
  auto added = std::make_shared<Route>();
  added->prefix = prefix;
  added->route = std::move(route);
  routes_.push_back(std::move(added));
  return true;
}

bool HttpFront::Remove(const std::string& prefix, std::chrono::milliseconds timeout) {
  std::shared_ptr<Route> route;
  {
    std::lock_guard<std::mutex> lock(routes_mutex_);
    // A prefix left draining by an earlier timed-out Remove is found again and waited for once
    // more.
    for (auto* list : {&routes_, &draining_}) {
      for (auto it = list->begin(); it != list->end(); ++it) {
        if ((*it)->prefix != prefix) continue;
        route = *it;
        if (list == &routes_) {
          list->erase(it);
          draining_.push_back(route);
        }
        break;
      }
      if (route) break;
    }
  }
  // An unknown prefix counts as removed.
  if (!route) return true;
  bool idle;
  {
    std::unique_lock<std::mutex> lock(route->mutex);
    // Set before waiting so Enter refuses new calls; requests that chose the route earlier get
    // 404.
    route->removed = true;
    idle = route->idle.wait_for(lock, timeout, [&] { return route->running == 0; });
  }
  // Only an idle route leaves draining_; after a timeout it stays for a later Remove.
  if (idle) {
    std::lock_guard<std::mutex> lock(routes_mutex_);
    std::erase(draining_, route);
  }
  return idle;
}

bool HttpFront::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refused while running, or while an earlier stop thread has not been joined.
  if (daemon_ != nullptr || stopper_.joinable()) return false;
  error_.clear();
  error_code_ = 0;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port_);
  if (inet_pton(AF_INET, address_.c_str(), &where.sin_addr) != 1) {
    error_ = "not an IPv4 address: " + address_;
    error_code_ = EINVAL;
    return false;
  }
  // TLS is used only when both the certificate and the key text are non-empty.
  const bool tls = !options_.tls_certificate_pem.empty() && !options_.tls_key_pem.empty();
  if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
    error_ = "cannot serve HTTPS on " + address_ + ":" + std::to_string(port_) +
             ": this libmicrohttpd was built without TLS";
    error_code_ = ENOTSUP;
    return false;
  }
  // Reset so AnswerLater does not close requests of the new run.
  stopping_.store(false);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD;
  if (tls) flags |= MHD_USE_TLS;
  // Threads at 0 means one thread per connection; otherwise epoll with suspend and resume, which
  // later answers need.
  if (options_.threads == 0) {
    flags |= MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL;
  } else {
    flags |= MHD_USE_EPOLL | MHD_USE_TURBO | MHD_ALLOW_SUSPEND_RESUME;
  }
  std::vector<MHD_OptionItem> settings = {
      {MHD_OPTION_SOCK_ADDR, 0, &where},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::Completed), this},
      {MHD_OPTION_CONNECTION_TIMEOUT, options_.idle_timeout_seconds, nullptr},
  };
  // A pool size is set only above 1.
  if (options_.threads > 1) settings.push_back({MHD_OPTION_THREAD_POOL_SIZE, options_.threads, nullptr});
  if (options_.connection_limit > 0) settings.push_back({MHD_OPTION_CONNECTION_LIMIT, options_.connection_limit, nullptr});
  if (options_.per_address_limit > 0) {
    settings.push_back({MHD_OPTION_PER_IP_CONNECTION_LIMIT, options_.per_address_limit, nullptr});
  }
  if (tls) {
    // The library reads the pair from these texts, which the front keeps for its life.
    settings.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(options_.tls_certificate_pem.c_str())});
    settings.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(options_.tls_key_pem.c_str())});
  }
  settings.push_back({MHD_OPTION_END, 0, nullptr});
  // Cleared so a failure that sets no errno can be told apart; with TLS it is reported as an
  // unusable certificate pair.
  errno = 0;
  MHD_Daemon* daemon = MHD_start_daemon(flags, port_, nullptr, nullptr, &Impl::Answer, this, MHD_OPTION_ARRAY,
                                        settings.data(), MHD_OPTION_END);
  if (daemon == nullptr) {
    error_code_ = errno;
    error_ = "cannot listen on " + address_ + ":" + std::to_string(port_) + ": " +
             (tls && errno == 0 ? std::string("the HTTPS certificate and key are unusable") : std::strerror(errno));
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  // Reads back the bound port, so a port of 0 gives the one the system chose.
  if (info != nullptr) port_ = info->port;
  daemon_ = daemon;
  return true;
}

// The daemon is stopped on a thread of its own, since stopping waits for every handler and
// stream that still runs; Join waits for that thread only as long as it is told to. Requests
// still waiting for a later answer are closed first: the daemon must not stop with a
// connection suspended.
void HttpFront::RequestStop() {
  std::set<std::shared_ptr<Pending>> waiting;
  {
    std::lock_guard<std::mutex> lock(pending_mutex_);
    stopping_.store(true);
    waiting = pending_;
  }
  // Delivered outside pending_mutex_, after the flag is set, so new pending requests close
  // themselves.
  for (const auto& pending : waiting) pending->Deliver(HttpResponse::Close());
  std::lock_guard<std::mutex> lock(mutex_);
  if (daemon_ == nullptr) return;
  auto* daemon = static_cast<MHD_Daemon*>(daemon_);
  // Cleared under mutex_, so only one caller starts the stop thread.
  daemon_ = nullptr;
  std::promise<void> done;
  stopped_ = done.get_future().share();
  stopper_ = std::thread([daemon, done = std::move(done)]() mutable {
    MHD_stop_daemon(daemon);
    done.set_value();
  });
}

bool HttpFront::Join(std::chrono::milliseconds timeout) {
  RequestStop();
  std::shared_future<void> stopped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // No stop thread means the front never started or was already joined.
    if (!stopper_.joinable()) return true;
    stopped = stopped_;
  }
  // On timeout the thread stays for a later Join.
  if (stopped.wait_for(timeout) != std::future_status::ready) return false;
  std::thread stopper;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moved out under the lock, so only one caller joins it.
    stopper = std::move(stopper_);
  }
  if (stopper.joinable()) stopper.join();
  return true;
}
