// Where the operator console listens: "config/console.ini" over the defaults.
#pragma once

#include <cstdint>
#include <string>

struct ConsoleOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 8080;
  std::string web_folder;  // the pages (index.html, console.js, console.css)
  int idle_logout_seconds = 900;  // [CONSOLE] IDLE_LOGOUT: a session without requests ends
  std::string certificate;  // [CONSOLE] CERTIFICATE and KEY: the HTTPS pair of a console
  std::string key;          // reachable from other hosts ("" makes a self-signed one)
  // [CONSOLE] METRICS_TOKEN: the bearer token /metrics and /healthz need on such a console
  // ("" serves them there to nobody). Never logged.
  std::string metrics_token;
};

// "config/console.ini" ([CONSOLE] ADDRESS, PORT, IDLE_LOGOUT, CERTIFICATE, KEY,
// METRICS_TOKEN) over the defaults.
ConsoleOptions LoadConsoleOptions();

// True for 127.0.0.0/8 and ::1: only such a console may run without operator login.
bool IsLoopbackAddress(const std::string& address);
