// Where the operator console listens: "config/console.ini" over the defaults.
#pragma once

#include <cstdint>
#include <string>

struct ConsoleOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 8080;
  std::string web_folder;  // the pages (index.html, console.js, console.css)
};

// "config/console.ini" ([CONSOLE] ADDRESS and PORT) over the defaults.
ConsoleOptions LoadConsoleOptions();

// True for 127.0.0.0/8 and ::1: only such a console may run without operator login.
bool IsLoopbackAddress(const std::string& address);
