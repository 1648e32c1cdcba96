// HTTP boot: the boot files of the TFTP cache over HTTP on port 80 of a DHCP server's address,
// for the HTTP-capable loader Apple machines are given. Serves its paths on the shared HTTP
// front of that address, beside the Chromebook endpoint when that listens there too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "netboot/tftp_path.h"
#include "platform/http_front.h"
#include "platform/service.h"

// Marks the client-table entry of a client address text as an Apple machine and returns the
// entry's architecture afterwards (255), or 0 when the text names no entry.
using HttpBootMarkApple = std::function<int(const std::string& address_text)>;

struct HttpBootSettings {
  std::string address;  // the DHCP server's address
  uint16_t port = 80;   // 0: any free port (tests)
  std::string root = ".";  // the server folder, holding the "TFTP" tree
  TftpImages images;
  // Every answer is ready at once (cached bytes, or a file the kernel sends), so a few
  // threads serve all connections: 0 takes one per core.
  unsigned threads = 0;
  // What one LAN host can hold: a loader needs a connection or two, a host never more than
  // a share of the whole; a connection silent this long is closed.
  unsigned connection_limit = 512;
  unsigned per_address_limit = 64;
  unsigned idle_timeout_seconds = 30;
};

// The cache path (lower-cased, "tftp\x64\boot\bcd.efi") a URL path maps to for a client of
// `architecture` (0 unknown, 9 x64, 11 arm64, 255 Apple).
std::string HttpBootMapPath(const std::string& url_path, int architecture, const TftpImages& images);

// The answer to one request: the cached bytes, else the file from the TFTP tree on disk, else
// 404; verbs other than GET and HEAD get 503. "?IP=" marks a client as Apple only when it
// names the address the request comes from.
HttpResponse HttpBootAnswer(const HttpRequest& request, const HttpBootSettings& settings,
                            const HttpBootMarkApple& mark_apple);

class HttpBootServer : public Service {
 public:
  HttpBootServer(HttpBootSettings settings, HttpBootMarkApple mark_apple);

  // Registers the boot paths on the address:port's front; false (logged) when the
  // address:port cannot be had or another owner serves the boot paths there.
  bool Start() override;
  void RequestStop() override;
  bool Join(std::chrono::milliseconds timeout) override;
  uint16_t Port() const { return front_ ? front_->Port() : 0; }

 private:
  HttpBootSettings settings_;
  HttpBootMarkApple mark_apple_;
  std::shared_ptr<HttpFront> front_;
};
