/*
 * Reads the console's listen address, port, idle logout, certificate pair and metrics token from
 * config/console.ini, keeping each default whose key is missing; a missing file leaves every
 * default.
 */
#include "console/console_options.h"

#include "foundation/ini.h"
#include "foundation/log.h"

namespace {

constexpr int kDefaultIdleLogout = 900;
constexpr int kShortestIdleLogout = 60;
constexpr int kLongestIdleLogout = 86400;

}  // namespace

ConsoleOptions LoadConsoleOptions() {
  ConsoleOptions options;
  if (auto text = LoadSettingsText("config/console.ini")) {
    GetIniValue(*text, "[CONSOLE]", "ADDRESS", options.address);
    int32_t port = options.port;
    // A port outside 0..65535 is dropped without a log line, leaving the default 8080.
    if (GetIniValue(*text, "[CONSOLE]", "PORT", port) && port >= 0 && port <= 65535) {
      options.port = static_cast<uint16_t>(port);
    }
    int32_t idle = -1;  // stays so when the value is no number
    if (GetIniValue(*text, "[CONSOLE]", "IDLE_LOGOUT", idle)) {
      // An out-of-range value such as 30 or 100000 is logged and leaves idle_logout_seconds at its
      // default.
      if (idle >= kShortestIdleLogout && idle <= kLongestIdleLogout) {
        options.idle_logout_seconds = idle;
      } else {
        WriteLogF(1, "config/console.ini: IDLE_LOGOUT is not %d..%d seconds; using %d\n", kShortestIdleLogout,
                  kLongestIdleLogout, kDefaultIdleLogout);
      }
    }
    GetIniValue(*text, "[CONSOLE]", "CERTIFICATE", options.certificate);
    GetIniValue(*text, "[CONSOLE]", "KEY", options.key);
    GetIniValue(*text, "[CONSOLE]", "METRICS_TOKEN", options.metrics_token);
  }
  return options;
}

bool IsLoopbackAddress(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}
