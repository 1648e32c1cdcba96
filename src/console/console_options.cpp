#include "console/console_options.h"

#include "foundation/ini.h"

ConsoleOptions LoadConsoleOptions() {
  ConsoleOptions options;
  if (auto text = LoadSettingsText("config/console.ini")) {
    GetIniValue(*text, "[CONSOLE]", "ADDRESS", options.address);
    int32_t port = options.port;
    if (GetIniValue(*text, "[CONSOLE]", "PORT", port) && port >= 0 && port <= 65535) {
      options.port = static_cast<uint16_t>(port);
    }
  }
  return options;
}

bool IsLoopbackAddress(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}
