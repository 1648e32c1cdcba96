// The names /healthz gives for the boot servers, by operating mode, global mode and what runs.
#include "netboot/netboot_health.h"

#include <gtest/gtest.h>

#include "foundation/product_state.h"
#include "netboot/dhcp_settings.h"

namespace {

using Names = std::vector<std::string>;

TEST(NetbootHealth, ServersSetToRunThatDoNotServeAreNamed) {
  // Judging by the cases, the first flag marks a server set to run, the second its DHCP serving
  // and the third its TFTP serving.
  const BootServerHealth serving{true, true, true}, down{true, false, false}, tftp_down{true, true, false},
      not_set{false, false, false};
  struct Case {
    const char* name;
    int operating_mode, global_mode;
    std::vector<BootServerHealth> servers;
    Names expected;
  } cases[] = {
      {"all serve", kModePxe, kNetbootDhcpTftp, {serving, serving}, {}},
      {"one down, one TFTP down, one not set to run", kModePxe, kNetbootDhcpTftp, {down, tftp_down, not_set},
       {"DHCP server 1", "TFTP server 1", "TFTP server 2"}},
      {"DHCP only", kModePxe, kNetbootDhcpOnly, {serving, down}, {"DHCP server 2"}},
      {"TFTP only", kModePxe, kNetbootTftpOnly, {down}, {"TFTP server 1"}},
      {"network boot off", kModePxe, kNetbootDisabled, {down}, {}},
      {"Chromebook mode", kModeChromebook, kNetbootDhcpTftp, {down}, {}},
      {"Apple mode", kModeApple, kNetbootDhcpTftp, {down}, {}},
  };
  // Names use the 1-based position in servers. A server not set to run adds nothing, and so does
  // any mode but PXE with network boot on. DHCP-only and TFTP-only modes check just that service.
  for (const Case& c : cases) {
    Names names;
    // names starts empty, so it holds only what this call appends.
    AppendBootServersDown(c.operating_mode, c.global_mode, c.servers, names);
    EXPECT_EQ(names, c.expected) << c.name;
  }
}

}  // namespace
