// The namespace tests: the real server with real DHCP peers (udhcpc, dhclient, scapy, dnsmasq) on
// a veth pair between two network namespaces that each script makes and removes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "netboot/port_blocker.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "support/peer_script.h"
#include "support/temp_folder.h"

namespace {

TEST(NetbootPeers, UdhcpcAndDhclientGetAddressAndBootFile) { RunPeerScript("tests/netboot/peer_dhcp_clients.sh"); }

TEST(NetbootPeers, BootLoaderByArchitectureAndBsdp) { RunPeerScript("tests/netboot/peer_boot_choice.sh"); }

TEST(NetbootPeers, PortTakenByAnotherServerIsReported) { RunPeerScript("tests/netboot/peer_port_taken.sh"); }

class PortBlockerLookup : public TempFolderTest {};

// Servers that fail to bind at the same moment look their blockers up at the same moment;
// each lookup must read its own socket table.
TEST_F(PortBlockerLookup, LookupsAtTheSameTimeEachNameTheHolder) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  socklen_t size = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
  std::string self;
  fs::ReadText("/proc/self/comm", self);
  self = self.substr(0, self.find('\n'));
  std::atomic<int> wrong{0};
  for (int round = 0; round < 20; ++round) {
    std::vector<std::thread> lookups;
    for (int i = 0; i < 8; ++i) {
      lookups.emplace_back([&] {
        if (FindPortBlocker("127.0.0.1", "lo", ntohs(local.sin_port)) != self) ++wrong;
      });
    }
    for (std::thread& t : lookups) t.join();
  }
  ::close(fd);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
