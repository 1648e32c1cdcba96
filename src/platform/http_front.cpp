#include "platform/http_front.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

namespace {

struct Upload {
  std::string body;
  bool too_large = false;
};

MHD_Result CollectValue(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(cls);
  std::string name = key ? key : "";
  (*values)[name] = value ? value : "";
  return MHD_YES;
}

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* values = static_cast<std::map<std::string, std::string>*>(cls);
  std::string name = key ? key : "";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  (*values)[name] = value ? value : "";
  return MHD_YES;
}

std::string PeerAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (info == nullptr || info->client_addr == nullptr) return {};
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
  if (n < 0) return MHD_CONTENT_READER_END_OF_STREAM;
  return n;
}

void FreeStream(void* cls) { delete static_cast<StreamState*>(cls); }

void FreeShared(void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }

MHD_Response* BuildResponse(HttpResponse& r) {
  if (r.stream) {
    auto* state = new StreamState{std::move(r.stream)};
    return MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 64 * 1024, ReadStream, state, FreeStream);
  }
  if (r.file_fd >= 0) {
    MHD_Response* response = MHD_create_response_from_fd64(r.file_size, r.file_fd);
    if (response == nullptr) ::close(r.file_fd);
    return response;
  }
  if (r.shared_body) {
    auto* keep = new std::shared_ptr<const std::string>(r.shared_body);
    return MHD_create_response_from_buffer_with_free_callback_cls(
        (*keep)->size(), const_cast<char*>((*keep)->data()), FreeShared, keep);
  }
  return MHD_create_response_from_buffer(r.body.size(), r.body.data(), MHD_RESPMEM_MUST_COPY);
}

void AddHeaders(MHD_Response* response, const HttpResponse& r) {
  if (!r.content_type.empty()) MHD_add_response_header(response, "Content-Type", r.content_type.c_str());
  for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
}

}  // namespace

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
  static MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                           const char*, const char* upload_data, size_t* upload_size, void** con_cls) {
    auto* front = static_cast<HttpFront*>(cls);
    auto* upload = static_cast<Upload*>(*con_cls);
    if (upload == nullptr) {
      *con_cls = new Upload();
      return MHD_YES;
    }
    if (*upload_size > 0) {
      if (upload->body.size() + *upload_size > front->options_.max_body) {
        upload->too_large = true;
      } else {
        upload->body.append(upload_data, *upload_size);
      }
      *upload_size = 0;
      return MHD_YES;
    }

    HttpResponse reply;
    if (upload->too_large) {
      reply = HttpResponse::Text(413, "Request body too large\n");
    } else {
      HttpRequest request;
      request.method = method ? method : "";
      request.path = url ? url : "";
      request.body = std::move(upload->body);
      request.client_address = PeerAddress(connection);
      MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectValue, &request.query);
      MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request.headers);
      const HttpHandler* handler = nullptr;
      size_t best = 0;
      for (const auto& [prefix, h] : front->handlers_) {
        if (request.path.compare(0, prefix.size(), prefix) == 0 && (handler == nullptr || prefix.size() > best)) {
          handler = &h;
          best = prefix.size();
        }
      }
      reply = handler ? (*handler)(request) : HttpResponse::Text(404, "Not found\n");
    }
    auto status = static_cast<unsigned>(reply.status);
    if (reply.prepared) return MHD_queue_response(connection, status, reply.prepared->Get());
    MHD_Response* response = BuildResponse(reply);
    if (response == nullptr) return MHD_NO;
    AddHeaders(response, reply);
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
  }

  static void Completed(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
    delete static_cast<Upload*>(*con_cls);
    *con_cls = nullptr;
  }
};

HttpResponse HttpResponse::Text(int status, std::string text) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(text);
  return r;
}

HttpFront::HttpFront(std::string address, uint16_t port, HttpFrontOptions options)
    : address_(std::move(address)), port_(port), options_(options) {}

std::shared_ptr<const HttpPrepared> HttpFront::Prepare(const HttpResponse& response) {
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

void HttpFront::Handle(const std::string& prefix, HttpHandler handler) {
  handlers_.emplace_back(prefix, std::move(handler));
}

bool HttpFront::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (daemon_ != nullptr || stopper_.joinable()) return false;
  error_.clear();
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port_);
  if (inet_pton(AF_INET, address_.c_str(), &where.sin_addr) != 1) {
    error_ = "not an IPv4 address: " + address_;
    return false;
  }
  stopping_.store(false);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD;
  if (options_.threads == 0) {
    flags |= MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL;
  } else {
    flags |= MHD_USE_EPOLL | MHD_USE_TURBO;
  }
  std::vector<MHD_OptionItem> settings = {
      {MHD_OPTION_SOCK_ADDR, 0, &where},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::Completed), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, options_.idle_timeout_seconds, nullptr},
  };
  if (options_.threads > 1) settings.push_back({MHD_OPTION_THREAD_POOL_SIZE, options_.threads, nullptr});
  if (options_.connection_limit > 0) settings.push_back({MHD_OPTION_CONNECTION_LIMIT, options_.connection_limit, nullptr});
  if (options_.per_address_limit > 0) {
    settings.push_back({MHD_OPTION_PER_IP_CONNECTION_LIMIT, options_.per_address_limit, nullptr});
  }
  settings.push_back({MHD_OPTION_END, 0, nullptr});
  MHD_Daemon* daemon = MHD_start_daemon(flags, port_, nullptr, nullptr, &Impl::Answer, this, MHD_OPTION_ARRAY,
                                        settings.data(), MHD_OPTION_END);
  if (daemon == nullptr) {
    error_ = "cannot listen on " + address_ + ":" + std::to_string(port_) + ": " + std::strerror(errno);
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
  if (info != nullptr) port_ = info->port;
  daemon_ = daemon;
  return true;
}

// The daemon is stopped on a thread of its own, since stopping waits for every handler and
// stream that still runs; Join waits for that thread only as long as it is told to.
void HttpFront::RequestStop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_.store(true);
  if (daemon_ == nullptr) return;
  auto* daemon = static_cast<MHD_Daemon*>(daemon_);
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
    if (!stopper_.joinable()) return true;
    stopped = stopped_;
  }
  if (stopped.wait_for(timeout) != std::future_status::ready) return false;
  std::thread stopper;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopper = std::move(stopper_);
  }
  if (stopper.joinable()) stopper.join();
  return true;
}
