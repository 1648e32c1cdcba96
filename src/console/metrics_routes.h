// GET /metrics and GET /healthz on the console's listener, for Prometheus and the service
// manager: open on a loopback console (its Host check still applies), behind the bearer
// token of [CONSOLE] METRICS_TOKEN on any other, where the pages need a login.
#pragma once

#include <string>

#include "platform/http_front.h"

// What the console knows of a request's right to these paths.
struct MetricsAccess {
  bool loopback = false;      // the console listens on a loopback address
  bool host_allowed = false;  // the request's Host names this listener
  std::string token;          // [CONSOLE] METRICS_TOKEN; "" when none is set
};

// True for the paths MetricsReply answers.
bool IsMetricsPath(const std::string& path);

// The answer to a request for one of those paths. Refusals: 403 for a foreign Host on
// loopback and for any request elsewhere while no token is set, 401 with
// `WWW-Authenticate: Bearer` for a missing or wrong token (audited, never with the token).
// Then /metrics: the text format 0.0.4, 404 while the counters are off; /healthz: 200
// "ok\n", or 503 with each service that does not run on a line of its own.
HttpResponse MetricsReply(const HttpRequest& request, const MetricsAccess& access);
