// "config\dhcp.ini": the DHCP servers of this machine and their global switches, parsed
// into records and formatted back in the file's fixed key order.
#pragma once

#include <string>
#include <vector>

#include "netboot/net_text.h"

constexpr int kMaxDhcpServers = 10;
constexpr const char* kDhcpIniPath = "config\\dhcp.ini";

// Global DHCP/TFTP modes ("AutoStart" of [GLOBAL_OPTIONS]).
enum : int { kNetbootDisabled = 0, kNetbootDhcpTftp = 1, kNetbootDhcpOnly = 2, kNetbootTftpOnly = 3 };

// One [DHCP_SERVER_n] section.
struct DhcpServerConfig {
  std::string mac;
  std::string address;
  int32_t subnet_size = 255;
  std::string lower;
  std::string upper;
  std::string gateway_text;  // dotted, or empty when not set
  int32_t autostart = 0;
  int32_t dhcp_log_level = 0;
  int32_t tftp_log_level = 0;
  int32_t tftp_x86_cache = 2;
  int32_t tftp_x64_cache = 1;
  int32_t tftp_arm64_cache = 2;
  std::string tftp_x86_image = "boot_10_x86.wim";
  std::string tftp_x64_image = "boot_10_x64.wim";
  std::string tftp_arm64_image = "boot_11_arm64.wim";
  int32_t legacy_image = -1;
  int32_t force_efi = 0;

  // Derived from the values above by DeriveServerFields.
  Ipv4Octets octets{};
  Ipv4Octets gateway{};
  Ipv4Octets dns1{};
  Ipv4Octets dns2{};
  std::string mask_text;
};

struct DhcpIni {
  int32_t autostart = kNetbootDisabled;
  int32_t vendor_specific_hb = 0;
  int32_t jumbo = 0;       // 0, 4 or 8
  int32_t windowsize = 0;  // 0, 1, 4 or 8
  std::vector<DhcpServerConfig> servers;  // at most kMaxDhcpServers
};

// The boot-file selector of BIOS clients: Legacy_image, plus 100 with Force_EFI.
int BootSelector(const DhcpServerConfig& server);

// Octets, gateway, DNS and mask text from the texts; Subnet_Size brought within what the
// address allows (1 to (256 - third octet) x 255). Adds a line to `notes` for each change.
void DeriveServerFields(DhcpServerConfig& server, std::vector<std::string>* notes);

// The records a file text gives (a missing text gives no servers). ServerCount is held to
// 10; Legacy_image 0 reads as 1, and Legacy_image 1 or 2 sets the cache marks.
DhcpIni ParseDhcpIni(const std::string& text, std::vector<std::string>* notes);
// The file text (LF line ends), aligned as the file is always written.
std::string FormatDhcpIni(const DhcpIni& ini);

// Ports of the DHCP service, from [NETBOOT] of "config/hosts.ini" as GetHosts has it (67, 68
// and 4011 when absent), so that tests can run the server where those ports are taken or
// privileged.
struct NetbootPorts {
  uint16_t dhcp = 67;
  uint16_t client = 68;
  uint16_t bsdp = 4011;
};
NetbootPorts LoadNetbootPorts();
