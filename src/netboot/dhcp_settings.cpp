/*
 * Turns the text of dhcp.ini into DhcpIni records and back. ParseDhcpIni reads the global keys,
 * then one section per server, applies the Legacy_image rules and calls DeriveServerFields to fill
 * the octets, gateway, DNS and mask. FormatDhcpIni writes the same keys in a fixed order with
 * padded key columns. Jumbo and Windowsize appear in every server section but live once in
 * DhcpIni: reading keeps the last section's value, and writing repeats it in each section.
 */
#include "netboot/dhcp_settings.h"

#include <cstdio>

#include "foundation/hosts.h"
#include "foundation/ini.h"
#include "foundation/log.h"
#include "netboot/dhcp_pool.h"

// For example, Legacy_image 2 with Force_EFI 1 gives 102, and Legacy_image 1 without it gives 1.
int BootSelector(const DhcpServerConfig& server) { return server.legacy_image + (server.force_efi ? 100 : 0); }

// With null `notes` the same corrections happen silently.
void DeriveServerFields(DhcpServerConfig& s, std::vector<std::string>* notes) {
  auto note = [notes](const std::string& line) {
    if (notes != nullptr) notes->push_back(line);
  };
  // An address that does not parse leaves all-zero octets and skips the Subnet_Size check, so the
  // value read from the file stays as it was.
  s.octets = ParseIpv4(s.address).value_or(Ipv4Octets{});
  // Cleared first, so an empty or bad gateway text leaves a zero gateway and no DNS servers.
  s.gateway = Ipv4Octets{};
  s.dns1 = Ipv4Octets{};
  s.dns2 = Ipv4Octets{};
  if (auto gw = ParseIpv4(s.gateway_text)) s.gateway = *gw;
  // The fixed DNS pair is only given out when the gateway's first octet is nonzero.
  if (s.gateway[0] != 0) {
    s.dns1 = {8, 8, 8, 8};
    s.dns2 = {8, 8, 4, 4};
  }
  if (ParseIpv4(s.address)) {
    const int max = DhcpPool::MaxSubnetSize(s.octets);
    // Too small becomes min(255, max) and too large becomes max; for example, with max 510, 0
    // becomes 255 and 600 becomes 510.
    if (s.subnet_size < 1 || s.subnet_size > max) {
      int fixed = s.subnet_size < 1 ? std::min(255, max) : max;
      note(FormatText("%s: Subnet_Size %d is outside 1 to %d, using %d\n", s.address.c_str(), s.subnet_size, max,
                      fixed));
      s.subnet_size = fixed;
    }
  }
  // Up to 255 hosts get a /24 mask and anything larger gets /16.
  s.mask_text = s.subnet_size <= 255 ? "255.255.255.0" : "255.255.0.0";
}

DhcpIni ParseDhcpIni(const std::string& text, std::vector<std::string>* notes) {
  DhcpIni ini;
  if (text.empty()) return ini;
  const char* global = "[GLOBAL_OPTIONS]";
  // A zero or negative count runs no section loop, so the result has no servers.
  int32_t count = 0;
  GetIniValue(text, global, "ServerCount", count);
  GetIniValue(text, global, "AutoStart", ini.autostart);
  GetIniValue(text, global, "VendorSpecific_HB", ini.vendor_specific_hb);
  if (count > kMaxDhcpServers) {
    if (notes != nullptr) {
      notes->push_back(FormatText("ServerCount %d is more than %d; the further servers are ignored\n", count,
                                  kMaxDhcpServers));
    }
    count = kMaxDhcpServers;
  }
  // Sections are numbered from 1, matching what FormatDhcpIni writes.
  for (int n = 1; n <= count; ++n) {
    const std::string section = FormatText("[DHCP_SERVER_%d]", n);
    DhcpServerConfig s;
    GetIniValue(text, section, "MAC", s.mac, 31);
    GetIniValue(text, section, "Address", s.address, 31);
    GetIniValue(text, section, "Subnet_Size", s.subnet_size);
    GetIniValue(text, section, "Lower", s.lower, 31);
    GetIniValue(text, section, "Upper", s.upper, 31);
    GetIniValue(text, section, "Gateway", s.gateway_text, 31);
    GetIniValue(text, section, "AutoStart", s.autostart);
    GetIniValue(text, section, "DHCP_LogLevel", s.dhcp_log_level);
    GetIniValue(text, section, "TFTP_LogLevel", s.tftp_log_level);
    GetIniValue(text, section, "TFTP_x86_cache", s.tftp_x86_cache);
    GetIniValue(text, section, "TFTP_x64_cache", s.tftp_x64_cache);
    GetIniValue(text, section, "TFTP_arm64_cache", s.tftp_arm64_cache);
    GetIniValue(text, section, "TFTP_x86_image", s.tftp_x86_image, 63);
    GetIniValue(text, section, "TFTP_x64_image", s.tftp_x64_image, 63);
    GetIniValue(text, section, "TFTP_arm64_image", s.tftp_arm64_image, 63);
    GetIniValue(text, section, "Legacy_image", s.legacy_image);
    GetIniValue(text, section, "Force_EFI", s.force_efi);
    // Both go into the one DhcpIni value, so the last section that sets them decides for all
    // servers.
    GetIniValue(text, section, "Jumbo", ini.jumbo);
    GetIniValue(text, section, "Windowsize", ini.windowsize);
    // Only Legacy_image 1 and 2 override the cache marks; the default -1 and other values keep
    // those read from the file.
    if (s.legacy_image == 0) s.legacy_image = 1;
    if (s.legacy_image == 1) {
      s.tftp_x86_cache = 0;
      s.tftp_x64_cache = 2;
      s.tftp_arm64_cache = 0;
    } else if (s.legacy_image == 2) {
      s.tftp_x86_cache = 0;
      s.tftp_x64_cache = 0;
      s.tftp_arm64_cache = 2;
    }
    DeriveServerFields(s, notes);
    ini.servers.push_back(s);
  }
  return ini;
}

namespace {

// The key is left-aligned in a field of `width` characters; for example, width 17 and "MAC" give
// "MAC", 14 spaces, "= value", a space and a line feed.
std::string Line(int width, const char* key, const std::string& value) {
  char field[40];
  std::snprintf(field, sizeof field, "%-*s", width, key);
  return std::string(field) + "= " + value + " \n";
}

std::string Number(int value) { return FormatText("%d", value); }
// Values go through IniSafeString before quoting, so the written text can be read back as one
// value.
std::string Quoted(const std::string& value) { return "\"" + IniSafeString(value) + "\""; }

}  // namespace

std::string FormatDhcpIni(const DhcpIni& ini) {
  constexpr int kGlobalWidth = 18;  // "VendorSpecific_HB" and one space
  constexpr int kServerWidth = 17;  // "TFTP_arm64_cache" and one space
  std::string out = "[GLOBAL_OPTIONS]\n";
  out += Line(kGlobalWidth, "ServerCount", Number(static_cast<int>(ini.servers.size())));
  out += Line(kGlobalWidth, "AutoStart", Number(ini.autostart));
  out += Line(kGlobalWidth, "VendorSpecific_HB", Number(ini.vendor_specific_hb));
  // Written on every save, but ParseDhcpIni does not read it back.
  out += Line(kGlobalWidth, "DHCP_Lease_Time", Number(kLeaseSeconds));
  for (size_t i = 0; i < ini.servers.size(); ++i) {
    const DhcpServerConfig& s = ini.servers[i];
    out += FormatText("\n[DHCP_SERVER_%d]\n", static_cast<int>(i + 1));
    out += Line(kServerWidth, "MAC", Quoted(s.mac));
    out += Line(kServerWidth, "Address", Quoted(s.address));
    out += Line(kServerWidth, "Subnet_Size", Number(s.subnet_size));
    out += Line(kServerWidth, "Lower", Quoted(s.lower));
    out += Line(kServerWidth, "Upper", Quoted(s.upper));
    // Written from the derived octets rather than gateway_text, so a gateway whose first octet is
    // zero is saved as an empty string.
    out += Line(kServerWidth, "Gateway", Quoted(s.gateway[0] != 0 ? Ipv4Text(s.gateway) : std::string()));
    out += Line(kServerWidth, "AutoStart", Number(s.autostart));
    out += Line(kServerWidth, "DHCP_LogLevel", Number(s.dhcp_log_level));
    out += Line(kServerWidth, "TFTP_LogLevel", Number(s.tftp_log_level));
    out += Line(kServerWidth, "TFTP_x86_cache", Number(s.tftp_x86_cache));
    out += Line(kServerWidth, "TFTP_x64_cache", Number(s.tftp_x64_cache));
    out += Line(kServerWidth, "TFTP_arm64_cache", Number(s.tftp_arm64_cache));
    out += Line(kServerWidth, "TFTP_x86_image", Quoted(s.tftp_x86_image));
    out += Line(kServerWidth, "TFTP_x64_image", Quoted(s.tftp_x64_image));
    out += Line(kServerWidth, "TFTP_arm64_image", Quoted(s.tftp_arm64_image));
    out += Line(kServerWidth, "Legacy_image", Number(s.legacy_image));
    out += Line(kServerWidth, "Force_EFI", Number(s.force_efi));
    // The same shared values are repeated in every server section.
    out += Line(kServerWidth, "Jumbo", Number(ini.jumbo));
    out += Line(kServerWidth, "Windowsize", Number(ini.windowsize));
  }
  return out;
}

// Each port is taken from the host settings as GetHosts returns them.
NetbootPorts LoadNetbootPorts() {
  const HostSettings hosts = GetHosts();
  return NetbootPorts{hosts.dhcp_port, hosts.dhcp_client_port, hosts.bsdp_port};
}
