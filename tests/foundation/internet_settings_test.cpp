/*
 * Checks that the internet settings loader keeps its defaults when the config file is missing or
 * has no [HTTP] section, and that it reads the proxy fields with their values trimmed. Further
 * tests check which proxy credential pairs count as usable. The last two check how
 * ParseHostSettings matches keys by section and which port values it turns down, leaving those
 * fields at their defaults.
 */
#include "foundation/internet_settings.h"

#include "foundation/hosts.h"
#include "support/temp_folder.h"

namespace {

using InternetSettingsTest = TempFolderTest;

TEST_F(InternetSettingsTest, AccessSettings) {
  // With no config file at all, the getter still returns the default proxy text and port 80.
  LoadInternetSettings();  // no file
  InternetSettings s = GetInternetSettings();
  EXPECT_EQ(s.proxy, "N/A");
  EXPECT_EQ(s.port, 80);

  // Keys under any section other than [HTTP] are ignored, so both defaults survive.
  WriteFile("config/inetcfg.ini", "[OTHER]\nPROXY = \"elsewhere\"\nPORT = 9\n");
  LoadInternetSettings();
  s = GetInternetSettings();
  EXPECT_EQ(s.proxy, "N/A");
  EXPECT_EQ(s.port, 80);

  // CRLF line ends are accepted. The expectations show the user losing its spaces and leading dot
  // (" .jo " gives "jo") and the password losing its '!'. PORT = 0 leaves the port at 80.
  WriteFile("config/inetcfg.ini",
            "[HTTP]\r\nPROXY_USER = \" .jo \"\r\nPROXY_PASSWORD = \"pw!\"\r\nPROXY = \"proxy.lan:3128\"\r\n"
            "PORT = 0\r\n");
  LoadInternetSettings();
  s = GetInternetSettings();
  EXPECT_EQ(s.proxy, "proxy.lan:3128");
  EXPECT_EQ(s.proxy_user, "jo");
  EXPECT_EQ(s.proxy_password, "pw");
  EXPECT_EQ(s.port, 80);
}

// A pair is refused when either part is empty or blank, or when the user or password reads as N/A
// or NA in any case or with padding. Names that merely contain "na" stay usable.
TEST(ProxyCredentials, OnlyEmptyOrNotApplicableAreSkipped) {
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"jonathan", "pw", true}, {"na_user", "pw", true}, {"NATHAN", "pw", true}, {"finance_svc", "pw", true},
      {"N/A", "pw", false},     {"n/a", "pw", false},    {"NA", "pw", false},    {" na ", "pw", false},
      {"", "pw", false},        {"user", "", false},     {"user", "N/A", false}, {"user", "  ", false},
  };
  for (const auto& [user, password, usable] : cases) {
    EXPECT_EQ(ProxyCredentialsUsable(user, password), usable) << user << " / " << password;
  }
}

// A key counts only on a whole-name match, so SIMS_UAT does not set sims. Values may be unquoted
// with a trailing "; comment". SIMS under [PROGRAMS] is ignored, and unset fields keep their
// defaults.
TEST(HostSettings, KeysMatchWholeAndDefaultsStay) {
  HostSettings h = ParseHostSettings(
      "; site servers\n[HOSTS]\nSIMS_UAT = \"uat.local\"\nSIMS = \"sims.local:8443\"\n"
      "DOWNLOAD_SERVER=127.0.0.1:8080 ; no quotes\nEBAY = \"\"\n[TLS]\r\nCA_BUNDLE = \"config/site-ca.pem\"\r\n"
      "[PROGRAMS]\nVNC_VIEWER = \"/usr/bin/vncviewer\"\nSIMS = \"not a host\"\n");
  EXPECT_EQ(h.sims, "sims.local:8443");
  EXPECT_EQ(h.sims_uat, "uat.local");
  EXPECT_EQ(h.download_server, "127.0.0.1:8080");
  EXPECT_EQ(h.ebay, "");
  EXPECT_EQ(h.ca_bundle, "config/site-ca.pem");
  EXPECT_EQ(h.vnc_viewer, "/usr/bin/vncviewer");
  EXPECT_EQ(h.report_generator, "tools/rptgen");
  EXPECT_EQ(h.test_web_server, "");
}

// Port keys are read only under [NETBOOT], and a quoted number still parses. A value of 0, the
// out-of-range 70000 or a number with trailing letters leaves the field at its default.
TEST(HostSettings, NetbootPortsAndSetupProgram) {
  HostSettings h = ParseHostSettings(
      "[PROGRAMS]\nSETUP_SHARE = \"scripts/setup-share\"\n[NETBOOT]\r\nDHCP_PORT = 1067\r\nBSDP_PORT = \"5011\"\n"
      "TFTP_PORT = 0\nTFTP_SLOT_PORT = 70000\nHTTP_BOOT_PORT = 80x\n[HOSTS]\nDHCP_CLIENT_PORT = 1068\n");
  EXPECT_EQ(h.setup_share, "scripts/setup-share");
  EXPECT_EQ(h.dhcp_port, 1067);
  EXPECT_EQ(h.bsdp_port, 5011);
  EXPECT_EQ(h.dhcp_client_port, 68);  // outside [NETBOOT]
  EXPECT_EQ(h.tftp_port, 69);         // values that are no port keep the default
  EXPECT_EQ(h.tftp_slot_port, 42000);
  EXPECT_EQ(h.http_boot_port, 80);
}

}  // namespace
