/*
 * Parses the hosts settings text line by line into a HostSettings and caches the result in a
 * mutex-guarded optional. Two static tables map a section and key pair either to a string member
 * or to a port member. ParseHostSettings tries both tables for every KEY = value line. LoadHosts
 * replaces the cache, and GetHosts returns a copy of it, loading the file on first use.
 */
#include "foundation/hosts.h"

#include <mutex>
#include <optional>
#include <sstream>

#include "foundation/ini.h"

namespace {

std::mutex hosts_mutex;
// Empty until LoadHosts runs; after that it is only ever replaced, never reset.
std::optional<HostSettings> hosts;

std::string Trim(const std::string& text) {
  // Blank text gives an empty string; otherwise end is at or after begin, so the length below is
  // never negative.
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// The value after '=': the text between double quotes, or the first word without them.
std::string LineValue(const std::string& rest) {
  std::string value = Trim(rest);
  // An unclosed quote takes the rest of the line, so `"abc` gives abc.
  if (!value.empty() && value[0] == '"') {
    size_t close = value.find('"', 1);
    return Trim(value.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  }
  // An unquoted value stops at a blank or ';', so `67 ; comment` gives 67.
  size_t end = value.find_first_of(" \t;");
  return value.substr(0, end);
}

uint16_t* PortField(HostSettings& s, const std::string& section, const std::string& key) {
  struct Entry {
    const char* key;
    uint16_t HostSettings::*field;
  };
  static const Entry kEntries[] = {
      {"DHCP_PORT", &HostSettings::dhcp_port},       {"DHCP_CLIENT_PORT", &HostSettings::dhcp_client_port},
      {"BSDP_PORT", &HostSettings::bsdp_port},       {"TFTP_PORT", &HostSettings::tftp_port},
      {"TFTP_SLOT_PORT", &HostSettings::tftp_slot_port}, {"HTTP_BOOT_PORT", &HostSettings::http_boot_port},
      {"BROADCAST_PORT", &HostSettings::broadcast_port},  {"CHROMEBOOK_PORT", &HostSettings::chromebook_port},
  };
  if (section != "NETBOOT") return nullptr;
  for (const Entry& e : kEntries) {
    // Returns the address of that member inside `s`, so the caller writes straight into the
    // settings being built.
    if (key == e.key) return &(s.*e.field);
  }
  return nullptr;
}

std::string* Field(HostSettings& s, const std::string& section, const std::string& key) {
  struct Entry {
    const char* section;
    const char* key;
    std::string HostSettings::*field;
  };
  static const Entry kEntries[] = {
      {"HOSTS", "DOWNLOAD_SERVER", &HostSettings::download_server},
      {"HOSTS", "TEST_WEB_SERVER", &HostSettings::test_web_server},
      {"HOSTS", "SUPPORT_PAGES", &HostSettings::support_pages},
      {"HOSTS", "UPDATE_CATALOG", &HostSettings::update_catalog},
      {"HOSTS", "RAZOR_FTP", &HostSettings::razor_ftp},
      {"HOSTS", "INGRAM", &HostSettings::ingram},
      {"HOSTS", "SIMS", &HostSettings::sims},
      {"HOSTS", "SIMS_UAT", &HostSettings::sims_uat},
      {"HOSTS", "SHEETS", &HostSettings::sheets},
      {"HOSTS", "EBAY", &HostSettings::ebay},
      {"HOSTS", "NEWEGG", &HostSettings::newegg},
      {"TLS", "CA_BUNDLE", &HostSettings::ca_bundle},
      {"TLS", "CLIENT_KEY", &HostSettings::client_key},
      {"PROGRAMS", "REPORT_GENERATOR", &HostSettings::report_generator},
      {"PROGRAMS", "MAKOR_WRAPPER", &HostSettings::makor_wrapper},
      {"PROGRAMS", "VNC_VIEWER", &HostSettings::vnc_viewer},
      {"PROGRAMS", "INSTALLER", &HostSettings::installer},
      {"PROGRAMS", "SETUP_SHARE", &HostSettings::setup_share},
      {"TEST_WEB", "ACCOUNT", &HostSettings::test_web_account},
      {"TEST_WEB", "ACCESS_WORD", &HostSettings::test_web_access_word},
      {"MARKET", "EBAY_APPID", &HostSettings::ebay_appid},
      {"MARKET", "NEWEGG_LIST_PATH", &HostSettings::newegg_list_path},
  };
  for (const Entry& e : kEntries) {
    // Section and key must both match whole, so SIMS never selects the SIMS_UAT entry.
    if (section == e.section && key == e.key) return &(s.*e.field);
  }
  return nullptr;
}

}  // namespace

bool HasServiceWord(const std::string& url, const std::string& word) {
  return !word.empty() && url.find(word) != std::string::npos;
}

uint16_t PortNumber(const std::string& value) {
  // Allowing at most five digits keeps stol in range; 99999 passes this test but then fails the
  // 65535 check and gives 0, as 0 itself does.
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string::npos) return 0;
  const long number = std::stol(value);
  return number <= 65535 ? static_cast<uint16_t>(number) : 0;
}

HostSettings ParseHostSettings(const std::string& text) {
  HostSettings settings;
  std::istringstream lines(text);
  std::string line;
  std::string section;
  // A key repeated later in the file overwrites the value from its earlier line.
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' clears the section, so its keys match no table entry until the next
      // complete header.
      section = close == std::string::npos ? std::string() : line.substr(1, close - 1);
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, equals));
    const std::string value = LineValue(line.substr(equals + 1));
    // An empty value keeps the default rather than blanking it.
    if (std::string* field = Field(settings, section, key); field != nullptr && !value.empty()) *field = value;
    // TFTP_SLOT_PORT 0 gives every transfer slot a free port of its own (servers side by side).
    const bool any_port = key == "TFTP_SLOT_PORT" && value == "0";
    // An invalid or out-of-range port keeps its default. The one exception is TFTP_SLOT_PORT 0,
    // which stores 0, the value PortNumber returns for it.
    if (uint16_t* port = PortField(settings, section, key); port != nullptr && (PortNumber(value) != 0 || any_port)) {
      *port = PortNumber(value);
    }
  }
  return settings;
}

void LoadHosts() {
  std::optional<std::string> text = LoadSettingsText(kHostsPath);
  // A missing or unreadable file caches the defaults, so later GetHosts calls do not retry the
  // read.
  HostSettings settings = text ? ParseHostSettings(*text) : HostSettings();
  std::lock_guard<std::mutex> lock(hosts_mutex);
  // Parsing happens before the lock, so readers wait only for the assignment.
  hosts = settings;
}

HostSettings GetHosts() {
  {
    std::lock_guard<std::mutex> lock(hosts_mutex);
    if (hosts) return *hosts;
  }
  // The lock is released here, so two first callers may both load; the later assignment stands,
  // and each returns a full settings set.
  LoadHosts();
  std::lock_guard<std::mutex> lock(hosts_mutex);
  return *hosts;
}
