// Serves the console: the pages of the web folder, the JSON API under /api/ and the
// server-sent events that keep pages up to date. API requests must come from the console's
// own pages: its host name, its origin, the cookie of a live session (anonymous on a
// loopback console without the login-required switch, else a login's), and for anything
// that changes state that session's token, so no other site can drive the console.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/console_access.h"
#include "console/console_options.h"
#include "console/console_sessions.h"
#include "console/web_console.h"
#include "platform/http_front.h"

class ConsoleServer {
 public:
  ConsoleServer(WebConsole& console, ConsoleOptions options);
  ~ConsoleServer();

  // Starts serving; false with Error() set when the loopback console cannot listen. An address
  // other hosts reach serves HTTPS; when that is refused or cannot be served (see Refusal()) the
  // console serves on loopback, same port, instead. "localhost" and "::1" serve on 127.0.0.1.
  bool Start();
  void Stop();
  std::string Url() const;
  // Why the configured address was not taken ("" when it was), for the operator.
  const std::string& Refusal() const { return refusal_; }
  // True while the console serves HTTPS.
  bool Tls() const { return tls_; }
  const std::string& Error() const { return error_; }

 private:
  struct Logins;
  // Registers the console's routes on the started front and starts the login worker.
  bool Serve();
  HttpResponse Route(const HttpRequest& request);
  HttpResponse Api(const HttpRequest& request, const std::shared_ptr<ConsoleSession>& session);
  HttpResponse Command(const HttpRequest& request, const ConsoleSession& session, const ConsoleAccess& access);
  HttpResponse ServeStatic(const std::string& path);
  bool HostAllowed(const HttpRequest& request) const;
  // False for a request a page of another origin made (its Origin, or the browser's
  // Sec-Fetch-Site, says so); requests without either (command-line tools) pass.
  bool SameOrigin(const HttpRequest& request) const;
  // True when the request carries `session`'s token: in the query (links and streams) or
  // in X-HB-Token.
  bool Authorized(const HttpRequest& request, const ConsoleSession& session, bool token_in_query) const;
  // The live session of the request's cookie; null when none.
  std::shared_ptr<ConsoleSession> CookieSession(const HttpRequest& request);
  // 403 for what `session` may not use, audited.
  HttpResponse Refused(const ConsoleSession& session, const std::string& what);

  WebConsole& console_;
  ConsoleOptions options_;
  std::unique_ptr<HttpFront> front_;
  bool tls_ = false;
  std::vector<std::string> host_names_;  // the certificate's names, under HTTPS
  std::string refusal_;
  std::shared_ptr<Logins> logins_;
  std::string error_;
};
