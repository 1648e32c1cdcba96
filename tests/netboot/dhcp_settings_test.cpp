// "config\dhcp.ini" read and written, and the boot-steps file.
#include <gtest/gtest.h>

#include "foundation/hosts.h"
#include "foundation/log.h"
#include "netboot/boot_config.h"
#include "netboot/dhcp_server.h"
#include "netboot/dhcp_settings.h"
#include "netboot/tftp_ports.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

// Builds one [DHCP_SERVER_n] section, preceded by a blank line, for text handed to ParseDhcpIni.
std::string ServerSection(int n, const std::string& body) {
  return "\n[DHCP_SERVER_" + std::to_string(n) + "]\n" + body;
}

// Without Legacy_image, the value is -1 and the caches are 2, 1, 2. A value of 0 is read as 1. A
// Subnet_Size of 300 spans a second third octet and takes mask 255.255.0.0. Zero falls back to
// 255. 5000 from third octet 250 is held to 6 × 255 = 1530.
TEST(DhcpIni, ReadRules) {
  struct Case {
    const char* name;
    std::string body;
    int legacy;
    int caches[3];
    int subnet_size;
    const char* mask;
  } cases[] = {
      {"defaults", "Address = \"10.100.1.2\"\n", -1, {2, 1, 2}, 255, "255.255.255.0"},
      {"Legacy_image 0 reads as 1", "Address = \"10.100.1.2\"\nLegacy_image = 0\n", 1, {0, 2, 0}, 255, "255.255.255.0"},
      {"Legacy_image 2", "Address = \"10.100.1.2\"\nLegacy_image = 2\n", 2, {0, 0, 2}, 255, "255.255.255.0"},
      {"Subnet_Size 300", "Address = \"10.100.1.2\"\nSubnet_Size = 300\n", -1, {2, 1, 2}, 300, "255.255.0.0"},
      {"Subnet_Size 0", "Address = \"10.100.1.2\"\nSubnet_Size = 0\n", -1, {2, 1, 2}, 255, "255.255.255.0"},
      {"Subnet_Size past .255", "Address = \"10.100.250.2\"\nSubnet_Size = 5000\n", -1, {2, 1, 2}, 1530,
       "255.255.0.0"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> notes;
    DhcpIni ini = ParseDhcpIni("[GLOBAL_OPTIONS]\nServerCount = 1\n" + ServerSection(1, c.body), &notes);
    ASSERT_EQ(ini.servers.size(), 1u) << c.name;
    const DhcpServerConfig& s = ini.servers[0];
    EXPECT_EQ(s.legacy_image, c.legacy) << c.name;
    EXPECT_EQ(s.tftp_x86_cache, c.caches[0]) << c.name;
    EXPECT_EQ(s.tftp_x64_cache, c.caches[1]) << c.name;
    EXPECT_EQ(s.tftp_arm64_cache, c.caches[2]) << c.name;
    EXPECT_EQ(s.subnet_size, c.subnet_size) << c.name;
    EXPECT_EQ(s.mask_text, c.mask) << c.name;
  }
}

class HostsPorts : public TempFolderTest {};

// A DHCP port of 1067 is taken as written. BSDP 70000 falls back to 4011, and HTTP boot -1 falls
// back to 80. The client port has no key and stays 68.
TEST_F(HostsPorts, NetbootPortsComeFromHostsIni) {
  WriteFile("config/hosts.ini", "[NETBOOT]\nDHCP_PORT = 1067\nBSDP_PORT = 70000\nTFTP_PORT = 1069\n"
                                "TFTP_SLOT_PORT = 0\nHTTP_BOOT_PORT = -1\n");
  LoadHosts();
  NetbootPorts netboot = LoadNetbootPorts();
  EXPECT_EQ(netboot.dhcp, 1067);
  EXPECT_EQ(netboot.client, 68);
  EXPECT_EQ(netboot.bsdp, 4011);
  TftpPorts tftp = LoadTftpPorts();
  EXPECT_EQ(tftp.tftp, 1069);
  EXPECT_EQ(tftp.slots, 0);  // each transfer slot takes any free port
  EXPECT_EQ(tftp.http_boot, 80);
  ::remove("config/hosts.ini");
  LoadHosts();  // later tests of this process see the standard ports again
}

// Twelve sections are declared but only ten servers are read, the tenth being 10.100.10.2. The cut
// is recorded in the notes.
TEST(DhcpIni, ServerCountIsHeldToTen) {
  std::string text = "[GLOBAL_OPTIONS]\nServerCount = 12\nAutoStart = 1\n";
  for (int n = 1; n <= 12; ++n) text += ServerSection(n, "Address = \"10.100." + std::to_string(n) + ".2\"\n");
  std::vector<std::string> notes;
  DhcpIni ini = ParseDhcpIni(text, &notes);
  EXPECT_EQ(ini.servers.size(), 10u);
  EXPECT_EQ(ini.servers[9].address, "10.100.10.2");
  EXPECT_FALSE(notes.empty());
}

// Only the server given a gateway gets the two DNS addresses; the other keeps all zeros.
TEST(DhcpIni, GatewayBringsDns) {
  DhcpIni ini = ParseDhcpIni(
      "[GLOBAL_OPTIONS]\nServerCount = 2\n" + ServerSection(1, "Address = \"10.100.1.2\"\nGateway = \"10.100.0.1\"\n") +
          ServerSection(2, "Address = \"10.100.2.2\"\n"),
      nullptr);
  EXPECT_EQ(ini.servers[0].dns1, (Ipv4Octets{8, 8, 8, 8}));
  EXPECT_EQ(ini.servers[0].dns2, (Ipv4Octets{8, 8, 4, 4}));
  EXPECT_EQ(ini.servers[1].dns1, (Ipv4Octets{0, 0, 0, 0}));
}

// The global keys are padded to one width, and each value is followed by a space and a newline.
// Subnet_Size is written as 255 without having been set. Windowsize is found in the text and read
// back as the global value.
TEST(DhcpIni, WrittenInItsFixedLayoutAndReadBack) {
  DhcpIni ini;
  ini.autostart = 1;
  ini.windowsize = 4;
  DhcpServerConfig s;
  s.mac = "52:54:00:12:34:56";
  s.address = "10.100.1.2";
  s.lower = "10.100.1.10";
  s.upper = "10.100.1.254";
  s.gateway_text = "10.100.0.1";
  s.autostart = 1;
  s.legacy_image = 1;
  DeriveServerFields(s, nullptr);
  ini.servers.push_back(s);
  const std::string text = FormatDhcpIni(ini);
  EXPECT_EQ(text.substr(0, text.find("\n[DHCP")),
            "[GLOBAL_OPTIONS]\n"
            "ServerCount       = 1 \n"
            "AutoStart         = 1 \n"
            "VendorSpecific_HB = 0 \n"
            "DHCP_Lease_Time   = 300 \n");
  EXPECT_NE(text.find("\n[DHCP_SERVER_1]\nMAC              = \"52:54:00:12:34:56\" \n"
                      "Address          = \"10.100.1.2\" \n"
                      "Subnet_Size      = 255 \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Gateway          = \"10.100.0.1\" \n"), std::string::npos);
  EXPECT_NE(text.find("TFTP_arm64_cache = 2 \n"), std::string::npos);
  EXPECT_NE(text.find("Windowsize       = 4 \n"), std::string::npos);
  DhcpIni again = ParseDhcpIni(text, nullptr);
  ASSERT_EQ(again.servers.size(), 1u);
  EXPECT_EQ(again.servers[0].address, "10.100.1.2");
  EXPECT_EQ(again.servers[0].mac, "52:54:00:12:34:56");
  EXPECT_EQ(again.servers[0].gateway, (Ipv4Octets{10, 100, 0, 1}));
  EXPECT_EQ(again.windowsize, 4);
  EXPECT_EQ(again.autostart, 1);
}

class BootConfigFiles : public TempFolderTest {};

// The file uses CRLF line ends and AutoStart 2. Loading it removes inetcfg.ini from the override
// folder and takes the DHCP and BSDP ports from hosts.ini. Saving writes CRLF lines again.
TEST_F(BootConfigFiles, LoadSaveAndBootSteps) {
  WriteFile("config/dhcp.ini",
            "[GLOBAL_OPTIONS]\r\nServerCount = 1\r\nAutoStart = 2\r\n\r\n[DHCP_SERVER_1]\r\nAddress = \"10.100.1.2\"\r\n");
  WriteFile("MERVO_override/config/inetcfg.ini", "old");
  WriteFile("config/hosts.ini", "[NETBOOT]\nDHCP_PORT = 1067\nBSDP_PORT = 5011\n");
  LoadHosts();
  State().override_folder = folder_ + "\\MERVO_override\\";
  LoadDhcpIni();
  EXPECT_FALSE(fs::Exists("MERVO_override/config/inetcfg.ini"));
  EXPECT_EQ(DhcpServerCount(), 1);
  EXPECT_EQ(GetNetbootGlobals().autostart, 2);
  EXPECT_EQ(GetNetbootGlobals().ports.dhcp, 1067);
  EXPECT_EQ(GetNetbootGlobals().ports.client, 68);
  EXPECT_EQ(GetNetbootGlobals().ports.bsdp, 5011);
  ::remove("config/hosts.ini");
  LoadHosts();  // later tests of this process see the standard ports again
  ASSERT_TRUE(SaveDhcpIni());
  EXPECT_NE(ReadFile("config/dhcp.ini").find("AutoStart         = 2 \r\n"), std::string::npos);

  // The arguments (true, false) give SKIP_DRIVER_INJECTION 0 and SKIP_IMAGING_INJECTION 1 in
  // bootcfg.ini under the override folder.
  ASSERT_TRUE(WriteBootSteps(true, false));
  EXPECT_EQ(ReadFile("MERVO_override/config/bootcfg.ini"),
            "\r\n[STEPS]\r\nSKIP_DRIVER_INJECTION   = 0\r\nSKIP_IMAGING_INJECTION   = 1\r\n");
  State().override_folder.clear();
  // With no override folder set, the boot-steps file cannot be written, and the call reports
  // failure.
  EXPECT_FALSE(WriteBootSteps(true, true));
}

}  // namespace
