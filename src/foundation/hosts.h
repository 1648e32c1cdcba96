// Outside hosts and programs: "config/hosts.ini" in the server folder, in the settings
// dialect, written by the installer or the site's administrator (no console page rewrites
// it). Tests point every host at 127.0.0.1.
//
//   [HOSTS]
//   DOWNLOAD_SERVER = "host[:port]"   ; the maker's download server (connection test, updates)
//   TEST_WEB_SERVER = "host[:port]"   ; the maker's test web server (web-based test results)
//   SUPPORT_PAGES   = "host[:port]"   ; support, knowledge-base and feature-request pages
//   UPDATE_CATALOG  = "host[:port]"   ; the driver update catalogue
//   RAZOR_FTP, INGRAM, SIMS, SIMS_UAT, SHEETS, EBAY, NEWEGG = "host[:port]"
//   [TLS]
//   CA_BUNDLE = "path"                ; extra CA certificates (PEM) trusted for HTTPS
//   CLIENT_KEY = "config/WORKDEV.pem" ; client key (PEM) of the requests to Cisco services
//   [TEST_WEB]
//   ACCOUNT = "name"                  ; this site's account folder (and CID) on the test web server
//   ACCESS_WORD = "word"              ; the word its delete requests carry
//   [MARKET]
//   EBAY_APPID = "id"                 ; the application identifier eBay issued to the site
//   NEWEGG_LIST_PATH = "/p/pl"        ; the path of NewEgg's product list on its host
//   [PROGRAMS]
//   REPORT_GENERATOR = "tools/rptgen" ; MAKOR_WRAPPER, VNC_VIEWER, INSTALLER
//   SETUP_SHARE = "scripts/setup-share" ; makes the clients' account and share (run as root)
//   [NETBOOT]
//   DHCP_PORT = 67  DHCP_CLIENT_PORT = 68  BSDP_PORT = 4011
//   TFTP_PORT = 69  TFTP_SLOT_PORT = 42000  HTTP_BOOT_PORT = 80
//   CHROMEBOOK_PORT = 80              ; the Chromebook endpoint's port on its SERVER_IP
//   BROADCAST_PORT = 4960             ; the clients' broadcast announcements to the monitor
//
// Keys match whole (SIMS never reads SIMS_UAT). A missing file, key or value leaves the
// built-in default: "tools/rptgen" for the report generator, "config/WORKDEV.pem" for the
// client key, "/p/pl" for the NewEgg list, the standard ports for network boot (moved only so that tests can run where
// those are taken or privileged; a value outside 1 to 65535 is ignored), and "" (not
// configured) for every host and other program, so that nothing leaves this machine until
// a site names its servers.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kHostsPath = "config/hosts.ini";

struct HostSettings {
  // [HOSTS]
  std::string download_server;
  std::string test_web_server;
  std::string support_pages;
  std::string update_catalog;
  std::string razor_ftp;
  std::string ingram;
  std::string sims;
  std::string sims_uat;
  std::string sheets;
  std::string ebay;
  std::string newegg;
  // [TLS]
  std::string ca_bundle;
  std::string client_key = "config/WORKDEV.pem";
  // [TEST_WEB]
  std::string test_web_account;
  std::string test_web_access_word;
  // [MARKET]
  std::string ebay_appid;
  std::string newegg_list_path = "/p/pl";
  // [PROGRAMS]
  std::string report_generator = "tools/rptgen";
  std::string makor_wrapper;
  std::string vnc_viewer;
  std::string installer;
  std::string setup_share;
  // [NETBOOT]
  uint16_t dhcp_port = 67;
  uint16_t dhcp_client_port = 68;
  uint16_t bsdp_port = 4011;
  uint16_t tftp_port = 69;
  uint16_t tftp_slot_port = 42000;
  uint16_t http_boot_port = 80;
  uint16_t chromebook_port = 80;
  uint16_t broadcast_port = 4960;
};

// A port number 1 to 65535 written in decimal digits only; 0 otherwise.
uint16_t PortNumber(const std::string& value);

// Whether `url` holds `word`, a service's host as [HOSTS] names it; an empty (unconfigured)
// word never matches.
bool HasServiceWord(const std::string& url, const std::string& word);

// Parses a hosts.ini text; keys absent from it keep their defaults.
HostSettings ParseHostSettings(const std::string& text);

// Reads "config/hosts.ini" of the current (server) folder into the settings in force.
void LoadHosts();
// A copy of the settings in force; the file is read on the first call if LoadHosts was not.
HostSettings GetHosts();
