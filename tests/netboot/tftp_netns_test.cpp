// TFTP and HTTP boot on the namespace bench network of the DHCP tests: real TFTP clients, and
// a virtual PC booting through DHCP, TFTP and HTTP boot. Each script makes and removes its
// own namespaces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/fs.h"
#include "platform/process.h"

namespace {

void RunBootScript(const std::string& name) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  ::setenv("HBSERVER", (std::string(HB_BINARY_DIR) + "/src/hbserver").c_str(), 1);
  const std::string output = "/tmp/hb_" + name + "." + std::to_string(::getpid()) + ".out";
  SpawnResult r = RunProcess({"bash", std::string(HB_SOURCE_DIR) + "/tests/netboot/" + name}, 200000, output);
  std::string text;
  fs::ReadFile(output, text);
  ::remove(output.c_str());
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << text;
}

TEST(TftpBootNetwork, TftpClientsDownloadAndAreConfinedToTheTftpTree) { RunBootScript("peer_tftp_clients.sh"); }

TEST(TftpBootNetwork, VirtualPcBootsThroughDhcpTftpAndHttpBoot) { RunBootScript("peer_pxe_boot.sh"); }

}  // namespace
