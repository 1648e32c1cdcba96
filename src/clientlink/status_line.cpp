#include "clientlink/status_line.h"

#include <mutex>

#include "clientlink/services.h"
#include "foundation/log.h"
#include "foundation/modes.h"
#include "platform/console.h"

namespace {

std::mutex status_mutex;
std::string session_status;

}  // namespace

std::string BuildStatusLine(const std::vector<std::string>& server_texts, const std::string& session_status_text,
                            const std::string& chromebook_address) {
  auto text = [&server_texts](size_t i) { return i < server_texts.size() ? server_texts[i] : std::string(); };
  const std::string parts[] = {text(0), session_status_text, text(1), text(2)};
  std::string line;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!line.empty()) line += "    |    ";
    line += part;
  }
  if (!chromebook_address.empty()) line += FormatText("   |    Chromebook Server : %s", chromebook_address.c_str());
  return line;
}

void SetSessionStatus(const std::string& text) {
  std::lock_guard<std::mutex> lock(status_mutex);
  session_status = text;
}

std::string SessionStatus() {
  std::lock_guard<std::mutex> lock(status_mutex);
  return session_status;
}

void RefreshStatusLine() {
  ClientLinkServices& services = GetClientLinkServices();
  GetConsole().SetStatus(
      BuildStatusLine(services.network_boot_status_texts(), SessionStatus(), services.chromebook_server_address()));
  SetStatusTitle();
}
