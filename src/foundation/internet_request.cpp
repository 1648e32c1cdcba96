/*
 * Runs each GET on a private libcurl multi handle, driven synchronously from the caller's thread.
 * Start sends the request and drives it until the first body bytes arrive or it ends. Read and
 * QueryDataAvailable drive it again whenever the buffer is empty. The Transfer's callbacks keep
 * the final answer's headers and append body bytes to a cursor-read buffer, pausing at 1 MiB and
 * resuming below half. SetFilePointer restarts the transfer with a byte range, and Finish releases
 * the handles before a restart or on destruction.
 */
#include "foundation/internet_request.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/curl_tls.h"

namespace {

// Body bytes kept ahead of the reader before the transfer is paused.
constexpr size_t kBufferLimit = 1 << 20;

// Strips trailing CR, LF and spaces, so "Content-Length: 12\r\n" becomes "Content-Length: 12".
std::string TrimLine(const char* data, size_t size) {
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

struct InternetRequest::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers_out = nullptr;
  std::string bundle_path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string buffer;
  size_t read_at = 0;
  uint64_t offset = 0;  // where the body was asked to start
  uint64_t skip = 0;    // bytes still to drop: the server ignored the range
  bool body_started = false;
  bool paused = false;
  bool done = false;
  CURLcode result = CURLE_OK;

  size_t Buffered() const { return buffer.size() - read_at; }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string line = TrimLine(data, size * count);
    // Each status line drops the headers collected so far, so only the last answer's headers are
    // kept. Lines without a colon are ignored, and leading spaces are trimmed from values.
    if (line.rfind("HTTP/", 0) == 0) {
      t->headers.clear();  // a new answer (after a redirect or an interim one) starts
    } else if (size_t colon = line.find(':'); colon != std::string::npos) {
      size_t value = line.find_first_not_of(' ', colon + 1);
      t->headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // On a ranged restart's first body bytes, status 200 means the server sent the whole body, so
    // the first offset bytes are dropped. With offset 1000 and 600-byte chunks, all of the first
    // chunk and 400 bytes of the second are skipped.
    if (!t->body_started && t->offset > 0) {
      long status = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      if (status == 200) t->skip = t->offset;
    }
    t->body_started = true;
    if (t->Buffered() >= kBufferLimit) {
      t->paused = true;
      // Pausing makes libcurl hand the same bytes back to this callback when the transfer resumes,
      // so nothing is lost. body_started is already set, which ends Start's wait.
      return CURL_WRITEFUNC_PAUSE;
    }
    size_t skipped = static_cast<size_t>(std::min<uint64_t>(t->skip, n));
    t->skip -= skipped;
    // A fully read buffer is emptied before appending, which keeps it from growing while the
    // reader keeps up.
    if (t->read_at > 0 && t->read_at == t->buffer.size()) {
      t->buffer.clear();
      t->read_at = 0;
    }
    t->buffer.append(data + skipped, n - skipped);
    return n;
  }
};

InternetRequest::InternetRequest(std::string url, RequestOptions options)
    : url_(std::move(url)), options_(std::move(options)) {
  Start(0);
}

InternetRequest::~InternetRequest() { Finish(); }

void InternetRequest::Finish() {
  if (!transfer_) return;
  if (transfer_->multi != nullptr && transfer_->easy != nullptr) {
    curl_multi_remove_handle(transfer_->multi, transfer_->easy);
  }
  if (transfer_->easy != nullptr) curl_easy_cleanup(transfer_->easy);
  if (transfer_->multi != nullptr) curl_multi_cleanup(transfer_->multi);
  curl_slist_free_all(transfer_->headers_out);
  transfer_.reset();
}

void InternetRequest::Start(uint64_t offset) {
  Finish();
  opened_ = false;
  status_ = 0;
  // error_ stays CURLE_FAILED_INIT when a handle cannot be created or added, and Opened() then
  // stays false.
  error_ = CURLE_FAILED_INIT;
  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.multi = curl_multi_init();
  t.easy = curl_easy_init();
  if (t.multi == nullptr || t.easy == nullptr) return;

  CURL* e = t.easy;
  t.offset = offset;
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, options_.agent.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connect_timeout_ms);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.stall_timeout_s);
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  ApplyTlsTrust(e, t.bundle_path);
  // Never an answer kept by a cache on the way; a reload also asks for a fresh one.
  t.headers_out = curl_slist_append(t.headers_out, "Cache-Control: no-cache");
  if (options_.reload) t.headers_out = curl_slist_append(t.headers_out, "Pragma: no-cache");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers_out);
  if (!options_.proxy.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXY, options_.proxy.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPORT, 80L);  // used only when the name carries no port
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");     // a named proxy carries every address
  }
  if (!options_.proxy_user.empty() && !options_.proxy_password.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, options_.proxy_user.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, options_.proxy_password.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  }
  // A plain range rather than libcurl's resume, which gives up on a server that ignores it.
  std::string range = std::to_string(offset) + "-";
  if (offset > 0) curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());
  if (curl_multi_add_handle(t.multi, e) != CURLM_OK) return;

  // The answer has started once body bytes arrive or the transfer ends; redirect and
  // authentication answers in between never reach the body callback.
  while (!t.body_started && !t.done) Drive(200);
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status_);
  // Only a failure before any body counts as a transport error. A transfer that succeeds with no
  // body opens with its status, and a failure after body bytes shows up later as Read's -1.
  if (t.done && t.result != CURLE_OK && !t.body_started) {
    error_ = t.result;
    return;
  }
  error_ = CURLE_OK;
  opened_ = status_ > 0;
}

bool InternetRequest::Drive(int wait_ms) {
  Transfer& t = *transfer_;
  if (t.done) return false;
  int running = 0;
  curl_multi_perform(t.multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(t.multi, &queued)) {
    if (msg->msg == CURLMSG_DONE) {
      t.done = true;
      t.result = msg->data.result;
    }
  }
  // A transfer with nothing running and no completion message is treated as a receive failure, so
  // the waiting loops cannot spin forever.
  if (!t.done && running == 0) {
    t.done = true;
    t.result = CURLE_RECV_ERROR;
  }
  // Polls the sockets, for up to wait_ms, only when there is nothing to hand back yet.
  if (t.done || t.Buffered() > 0) return true;
  curl_multi_poll(t.multi, nullptr, 0, wait_ms, nullptr);
  return true;
}

bool InternetRequest::QueryHeader(const std::string& name, std::string& value) const {
  if (!opened_ || !transfer_) return false;
  for (const auto& [key, text] : transfer_->headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0) {
      value = text;
      return true;
    }
  }
  return false;
}

int64_t InternetRequest::QueryDataAvailable() {
  if (!opened_ || !transfer_) return 0;
  Transfer& t = *transfer_;
  while (t.Buffered() == 0 && !t.done) Drive(100);
  // A paused transfer with an empty buffer would never refill on its own. Resuming it may deliver
  // the held bytes, and the recursion then waits for them.
  if (t.Buffered() == 0 && t.paused) {
    t.paused = false;
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
    return QueryDataAvailable();
  }
  return static_cast<int64_t>(t.Buffered());
}

int64_t InternetRequest::Read(char* buffer, size_t size) {
  if (!opened_ || !transfer_) return -1;
  if (size == 0) return 0;
  Transfer& t = *transfer_;
  QueryDataAvailable();
  size_t n = std::min(size, t.Buffered());
  // With no bytes left it returns -1 when the transfer failed and 0 for a normal end.
  if (n == 0) return t.done && t.result != CURLE_OK ? -1 : 0;
  std::memcpy(buffer, t.buffer.data() + t.read_at, n);
  t.read_at += n;
  // Once the cursor passes 1 MiB the read part is erased, so memory stays near the pause limit.
  if (t.read_at >= kBufferLimit) {
    t.buffer.erase(0, t.read_at);
    t.read_at = 0;
  }
  // Resuming only below half the limit avoids pausing and resuming on every read.
  if (t.paused && t.Buffered() < kBufferLimit / 2) {
    t.paused = false;
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
  }
  return static_cast<int64_t>(n);
}

bool InternetRequest::SetFilePointer(uint64_t offset) {
  Start(offset);
  return opened_ && status_ >= 200 && status_ < 300;
}

void InternetRequest::SetProxyCredentials(const std::string& user, const std::string& password) {
  options_.proxy_user = user;
  options_.proxy_password = password;
}

BodyRead ReadBody(InternetRequest& request, size_t limit, std::string& body) {
  char buffer[16384];
  for (;;) {
    const int64_t n = request.Read(buffer, sizeof buffer);
    if (n == 0) return BodyRead::kWhole;
    if (n < 0) return BodyRead::kBroken;
    // Example: with limit 10, a body already 8 bytes long and a 5-byte read, room is 2, two bytes
    // are appended and kTooLarge is returned.
    const size_t room = limit > body.size() ? limit - body.size() : 0;
    body.append(buffer, std::min(room, static_cast<size_t>(n)));
    if (static_cast<size_t>(n) > room) return BodyRead::kTooLarge;
  }
}
