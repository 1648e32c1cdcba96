// Serves the console: the pages of the web folder, the JSON API under /api/ and the
// server-sent events that keep pages up to date. State-changing requests carry the page's
// session token, so no other site can drive the console.
#pragma once

#include <memory>
#include <string>

#include "console/web_console.h"
#include "platform/http_front.h"

struct ConsoleOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 8080;
  std::string web_folder;  // the pages (index.html, console.js, console.css)
};

// "config/console.ini" ([CONSOLE] ADDRESS and PORT) over the defaults.
ConsoleOptions LoadConsoleOptions();

// True for 127.0.0.0/8 and ::1: only such a console may run without operator login.
bool IsLoopbackAddress(const std::string& address);

class ConsoleServer {
 public:
  ConsoleServer(WebConsole& console, ConsoleOptions options);
  ~ConsoleServer();

  // Starts serving; false with Error() set when the address is refused or the port busy.
  bool Start();
  void Stop();
  std::string Url() const;
  const std::string& Error() const { return error_; }
  const std::string& Token() const { return token_; }

 private:
  HttpResponse Route(const HttpRequest& request);
  HttpResponse Events();
  HttpResponse OpenCommand(const HttpRequest& request);
  HttpResponse ServeDocument(int64_t id);
  HttpResponse ServeStatic(const std::string& path);
  bool HostAllowed(const HttpRequest& request) const;
  // False for a request a page of another origin made (its Origin, or the browser's
  // Sec-Fetch-Site, says so); requests without either (command-line tools) pass.
  bool SameOrigin(const HttpRequest& request) const;
  bool Authorized(const HttpRequest& request, bool token_in_query) const;

  WebConsole& console_;
  ConsoleOptions options_;
  std::unique_ptr<HttpFront> front_;
  std::string token_;
  std::string error_;
};
