// The namespace tests: the real server with real DHCP peers (udhcpc, dhclient, scapy, dnsmasq) on
// a veth pair between two network namespaces that each script makes and removes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "netboot/dhcp_test_support.h"
#include "netboot/ping.h"
#include "platform/fs.h"
#include "platform/process.h"

namespace {

void RunPeerScript(const std::string& name) {
  if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
  ::setenv("HBSERVER", (std::string(HB_BINARY_DIR) + "/src/hbserver").c_str(), 1);
  const std::string output = "/tmp/hb_" + name + "." + std::to_string(::getpid()) + ".out";
  SpawnResult r = RunProcess({"bash", std::string(HB_SOURCE_DIR) + "/tests/netboot/" + name}, 170000, output);
  std::string text;
  fs::ReadFile(output, text);
  ::remove(output.c_str());
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << text;
}

TEST(NetbootPeers, UdhcpcAndDhclientGetAddressAndBootFile) { RunPeerScript("peer_dhcp_clients.sh"); }

TEST(NetbootPeers, BootLoaderByArchitectureAndBsdp) { RunPeerScript("peer_boot_choice.sh"); }

TEST(NetbootPeers, PortTakenByAnotherServerIsReported) { RunPeerScript("peer_port_taken.sh"); }

TEST(NetbootPing, LoopbackAnswers) {
  if (::geteuid() != 0) GTEST_SKIP() << "raw ICMP needs root where datagram ICMP is not allowed";
  EXPECT_EQ(PingAddress(Addr("127.0.0.1"), 1000), 1);
  EXPECT_EQ(PingAddress(Addr("127.0.0.1"), 1000), 1);  // the next echo matches its own reply
}

}  // namespace
