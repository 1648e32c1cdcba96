// One HTTP(S) GET read as a stream: the caller pulls the body piece by piece, as it would
// from the platform's Internet client. One libcurl handle per request; nothing is shared
// between requests, so threads may hold requests of their own at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct RequestOptions {
  std::string agent = "ZPXinst";
  std::string proxy;           // "" for the system's own access (proxy environment)
  std::string proxy_user;      // sent only when both are set
  std::string proxy_password;
  bool reload = false;         // ask every cache on the way for a fresh copy
  long connect_timeout_ms = 15000;
  long stall_timeout_s = 30;   // a transfer that moves no byte for this long fails
};

class InternetRequest {
 public:
  // Sends the request and waits for the answer's start. Opened() tells whether an answer
  // came; TransportError() is libcurl's code when none did.
  InternetRequest(std::string url, RequestOptions options);
  ~InternetRequest();
  InternetRequest(const InternetRequest&) = delete;
  InternetRequest& operator=(const InternetRequest&) = delete;

  bool Opened() const { return opened_; }
  int TransportError() const { return error_; }
  long Status() const { return status_; }
  const std::string& Url() const { return url_; }

  // The value of the answer's header `name` (any case), false when it has none.
  bool QueryHeader(const std::string& name, std::string& value) const;

  // Copies up to `size` bytes of the body, waiting for at least one. Returns the count,
  // 0 at the end of the body, -1 when the transfer broke off.
  int64_t Read(char* buffer, size_t size);
  // Bytes that can be read at once, waiting for some; 0 at the end or after a failure.
  int64_t QueryDataAvailable();

  // Starts the body again at byte `offset` (a new request for that range). False when no
  // answer came or the answer is not a success; a server that ignores the range has its
  // first `offset` bytes skipped.
  bool SetFilePointer(uint64_t offset);

  // Proxy credentials for the request's later sends (SetFilePointer).
  void SetProxyCredentials(const std::string& user, const std::string& password);

 private:
  struct Transfer;
  void Start(uint64_t offset);
  void Finish();
  bool Drive(int wait_ms);

  std::string url_;
  RequestOptions options_;
  std::unique_ptr<Transfer> transfer_;
  bool opened_ = false;
  int error_ = 0;
  long status_ = 0;
};

// How reading a whole body ended.
enum class BodyRead { kWhole, kBroken, kTooLarge };
// Appends the rest of the body to `body`: kWhole at its end, kBroken when the transfer broke
// off, kTooLarge when more than `limit` bytes came (`body` then holds the first `limit`).
BodyRead ReadBody(InternetRequest& request, size_t limit, std::string& body);
