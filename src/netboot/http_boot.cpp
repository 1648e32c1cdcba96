#include "netboot/http_boot.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "foundation/log.h"
#include "foundation/text_helpers.h"
#include "netboot/netboot_metrics.h"
#include "netboot/tftp_cache.h"
#include "platform/fs.h"

namespace {

// A request's text as a console line may show it: what the client sent is cut short, and
// bytes that would steer a terminal become '?'.
std::string Shown(const std::string& text) {
  std::string shown = text.substr(0, 200);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  }
  return shown;
}

// The URL paths the loader asks for, registered as prefixes; "/Boot/" also carries the fonts
// and resources below it.
const char* const kBootPaths[] = {"/wimboot", "/Boot/", "/boot/", "/sources/"};

// Loaders send no bodies; what one sends anyway is refused past this size.
constexpr size_t kLargestBody = 64 * 1024;

bool IsAddressText(const std::string& text) {
  in_addr parsed{};
  return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

}  // namespace

std::string HttpBootMapPath(const std::string& url_path, int architecture, const TftpImages& images) {
  std::string folder = url_path.find(".ttf") != std::string::npos ? "tftp\\x86" : "tftp\\x64";
  std::string path = url_path;
  size_t bcd = path.find("BCD");
  if (bcd != std::string::npos && (architecture == 9 || architecture == 11 || architecture == 255)) {
    path = path.substr(0, bcd) + "BCD.efi";
  } else if (path.find("boot.wim") != std::string::npos) {
    const std::string& image = architecture == 9 || architecture == 255 ? images.x64
                               : architecture == 11                      ? images.arm64
                                                                         : images.x86;
    path = "/sources/" + image;
  }
  std::string full = folder + path;
  for (char& c : full) {
    if (c == '/') c = '\\';
  }
  return LowerCase(full);
}

HttpResponse HttpBootAnswer(const HttpRequest& request, const HttpBootSettings& settings,
                            const HttpBootMarkApple& mark_apple) {
  bool get = request.method == "GET" || request.method == "HEAD";
  auto host = request.headers.find("host");
  std::printf("Got a %s request for http://%s%s \n", get ? "GET" : request.method == "POST" ? "POST" : "unknown",
              Shown(host == request.headers.end() ? settings.address : host->second).c_str(),
              Shown(request.path).c_str());
  if (!get) {
    // POST included: an unanswered request would hold its connection open.
    HttpResponse refused = HttpResponse::Text(503, "");
    refused.content_type.clear();
    return refused;
  }
  // A client names itself as Apple; naming another host would let any LAN host change how
  // that one boots.
  int architecture = 0;
  auto ip = request.query.find("IP");
  if (ip != request.query.end() && IsAddressText(ip->second) && ip->second == request.client_address && mark_apple) {
    architecture = mark_apple(ip->second);
  }

  std::string path = HttpBootMapPath(request.path, architecture, settings.images);
  HttpResponse reply;
  reply.content_type = "application/octet-stream";
  std::shared_ptr<const TftpCache> cache = TftpCacheSnapshot();
  if (const TftpCacheRecord* record = cache->FindByPath(path)) {
    reply.prepared = record->http_answer;
    reply.shared_body = record->data;
    return reply;
  }
  // Files the cache does not hold (wimboot, the images) come from the TFTP tree on disk.
  std::optional<std::string> disk = fs::ResolveUnder(fs::Resolve(settings.root + "/TFTP"), path.substr(5));
  int fd = disk ? ::open(disk->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  struct stat info{};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    reply.file_fd = fd;
    reply.file_size = static_cast<uint64_t>(info.st_size);
    return reply;
  }
  if (fd >= 0) ::close(fd);
  HttpResponse missing = HttpResponse::Text(404, "Not found\n");
  missing.content_type = "text/html";
  return missing;
}

HttpBootServer::HttpBootServer(HttpBootSettings settings, HttpBootMarkApple mark_apple)
    : settings_(std::move(settings)), mark_apple_(std::move(mark_apple)) {}

bool HttpBootServer::Start() {
  if (front_) return false;
  HttpFrontOptions options;
  options.max_body = kLargestBody;
  options.threads = settings_.threads != 0 ? settings_.threads : std::max(1u, std::thread::hardware_concurrency());
  options.connection_limit = settings_.connection_limit;
  options.per_address_limit = settings_.per_address_limit;
  options.idle_timeout_seconds = settings_.idle_timeout_seconds;
  std::string log = "\nHTTP URL cached files\n----------------------------------------------------------\n";
  int code = 0;
  std::string error;
  std::shared_ptr<HttpFront> front = HttpFront::Shared(settings_.address, settings_.port, options, &code, &error);
  size_t added = 0;
  if (front) {
    settings_.port = front->Port();
    HttpRoute route;
    route.handler = [this](const HttpRequest& request) {
      HttpResponse answer = HttpBootAnswer(request, settings_, mark_apple_);
      CountHttpBootAnswer(answer.status);
      return answer;
    };
    route.max_body = kLargestBody;
    for (; added < std::size(kBootPaths); ++added) {
      if (!front->Handle(kBootPaths[added], route)) {
        code = EADDRINUSE;
        error = "the boot paths are served on " + settings_.address + " already";
        break;
      }
    }
  }
  if (!front || added < std::size(kBootPaths)) {
    for (size_t i = 0; front && i < added; ++i) {
      while (!front->Remove(kBootPaths[i], std::chrono::seconds(1))) {
      }
    }
    for (const char* prefix : kBootPaths) {
      log += FormatText("  HTTP URLs :  http://%s:%u%s  -> failed with error code %lu\n", settings_.address.c_str(),
                        settings_.port, prefix, static_cast<unsigned long>(code));
    }
    WriteLog(log + "  -- " + error + "\n", 0);
    return false;
  }
  front_ = std::move(front);
  for (const char* prefix : kBootPaths) {
    log += FormatText("  HTTP URLs :  http://%s:%u%s\n", settings_.address.c_str(), settings_.port, prefix);
  }
  WriteLog(log, 0);
  WriteLogF(0, "%s: HTTP thread launched %p\n", settings_.address.c_str(), static_cast<void*>(front_.get()));
  return true;
}

void HttpBootServer::RequestStop() {
  if (!front_) return;
  for (const char* prefix : kBootPaths) front_->Remove(prefix, std::chrono::milliseconds(0));
}

// The front itself stops once its last owner lets it go; this server's part is over when
// none of its calls runs any more.
bool HttpBootServer::Join(std::chrono::milliseconds timeout) {
  if (!front_) return true;
  for (const char* prefix : kBootPaths) {
    if (!front_->Remove(prefix, timeout)) return false;
  }
  front_.reset();
  return true;
}
