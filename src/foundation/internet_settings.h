// The Internet access settings: the [HTTP] section of "config/inetcfg.ini" in the server
// folder.
#pragma once

#include <string>

constexpr const char* kInternetSettingsPath = "config/inetcfg.ini";

struct InternetSettings {
  std::string proxy = "N/A";  // "N/A": the system's own access (proxy environment); else a proxy
  int port = 80;              // kept as read; a proxy named without a port is reached on 80
  std::string proxy_user = "N/A";
  std::string proxy_password = "N/A";
};

// Reads the settings into those in force; a missing file, key or empty value keeps the
// default. The three texts are trimmed (TrimText).
void LoadInternetSettings();
InternetSettings GetInternetSettings();

// Whether proxy credentials are to be sent: not when the user or the password is empty,
// "N/A" or "NA" (any case, after trimming).
bool ProxyCredentialsUsable(const std::string& user, const std::string& password);
