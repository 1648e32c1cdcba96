#include "console/metrics_routes.h"

#include <openssl/crypto.h>
#include <strings.h>

#include "console/console_audit.h"
#include "foundation/health.h"
#include "foundation/metrics.h"

namespace {

constexpr const char* kMetricsPath = "/metrics";
constexpr const char* kHealthPath = "/healthz";
constexpr const char* kTextFormat = "text/plain; version=0.0.4; charset=utf-8";

// The credentials of "Authorization: Bearer <token>" (the scheme in any case); "" without.
std::string BearerToken(const HttpRequest& request) {
  auto header = request.headers.find("authorization");
  const std::string scheme = "bearer ";
  if (header == request.headers.end() || header->second.size() <= scheme.size() ||
      ::strncasecmp(header->second.c_str(), scheme.c_str(), scheme.size()) != 0) {
    return {};
  }
  return header->second.substr(scheme.size());
}

// Equal texts, in a time that does not tell how much of them matched.
bool SameToken(const std::string& sent, const std::string& token) {
  return sent.size() == token.size() && CRYPTO_memcmp(sent.data(), token.data(), token.size()) == 0;
}

// A missing or wrong token: the challenge Prometheus and curl understand, and an audit
// line that names the path only.
HttpResponse Unauthorized(const HttpRequest& request, bool sent) {
  WriteAudit("refused", "", request.client_address,
             request.path + (sent ? ": wrong bearer token" : ": no bearer token"));
  HttpResponse reply = HttpResponse::Text(401, "Unauthorized\n");
  reply.headers.emplace_back("WWW-Authenticate", "Bearer");
  return reply;
}

HttpResponse HealthReply() {
  const std::vector<std::string> down = ServicesNotRunning();
  if (down.empty()) return HttpResponse::Text(200, "ok\n");
  std::string text;
  for (const std::string& name : down) text += name + "\n";
  return HttpResponse::Text(503, text);
}

}  // namespace

bool IsMetricsPath(const std::string& path) { return path == kMetricsPath || path == kHealthPath; }

HttpResponse MetricsReply(const HttpRequest& request, const MetricsAccess& access) {
  if (access.loopback && !access.host_allowed) return HttpResponse::Text(403, "Forbidden\n");
  if (!access.loopback) {
    if (access.token.empty()) return HttpResponse::Text(403, "No METRICS_TOKEN is set in config/console.ini\n");
    const std::string sent = BearerToken(request);
    if (sent.empty() || !SameToken(sent, access.token)) return Unauthorized(request, !sent.empty());
  }
  if (request.method != "GET") {
    HttpResponse reply = HttpResponse::Text(405, "Method not allowed\n");
    reply.headers.emplace_back("Allow", "GET");
    return reply;
  }
  HttpResponse reply;
  if (request.path == kHealthPath) {
    reply = HealthReply();
  } else if (!metrics::Enabled()) {
    return HttpResponse::Text(404, "Metrics are off\n");
  } else {
    reply = HttpResponse::Text(200, metrics::Render());
    reply.content_type = kTextFormat;
  }
  // Each answer is of its moment: no cache in between may keep one.
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}
