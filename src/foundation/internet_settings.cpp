/*
 * Reads the [HTTP] keys into a local InternetSettings and publishes it whole under a mutex, so
 * GetInternetSettings always returns a consistent copy.
 */
#include "foundation/internet_settings.h"

#include <mutex>

#include "foundation/ini.h"
#include "foundation/text_helpers.h"
#include "platform/fs.h"

namespace {

std::mutex settings_mutex;
InternetSettings settings_in_force;

// Only a found, non-empty value replaces the default; the result is trimmed either way.
void ReadText(const std::string& text, const char* key, std::string& value) {
  std::string read;
  if (GetIniValue(text, "[HTTP]", key, read) && !read.empty()) value = read;
  TrimText(value);
}

bool Unset(const std::string& value) {
  std::string text = TrimmedText(value);
  return text.empty() || fs::EqualsIgnoreCase(text, "N/A") || fs::EqualsIgnoreCase(text, "NA");
}

}  // namespace

void LoadInternetSettings() {
  InternetSettings s;
  if (std::optional<std::string> text = LoadSettingsText(kInternetSettingsPath)) {
    ReadText(*text, "PROXY_USER", s.proxy_user);
    ReadText(*text, "PROXY_PASSWORD", s.proxy_password);
    // PROXY is a prefix of the two keys above: look it up as a whole key.
    ReadText(*text, "PROXY ", s.proxy);
    // The second key form is tried only when the first gave nothing or "N/A".
    if (s.proxy == "N/A" || s.proxy.empty()) ReadText(*text, "PROXY=", s.proxy);
    int32_t port = 0;
    if (GetIniValue(*text, "[HTTP]", "PORT", port) && port != 0) s.port = port;
  }
  // An empty proxy is stored as "N/A", which OpenSession turns back into the system's own access.
  if (s.proxy.empty()) s.proxy = "N/A";
  std::lock_guard<std::mutex> lock(settings_mutex);
  settings_in_force = s;
}

InternetSettings GetInternetSettings() {
  std::lock_guard<std::mutex> lock(settings_mutex);
  return settings_in_force;
}

bool ProxyCredentialsUsable(const std::string& user, const std::string& password) {
  return !Unset(user) && !Unset(password);
}
