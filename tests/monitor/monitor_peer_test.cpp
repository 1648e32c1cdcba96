// The monitor with the real server and real peers in network namespaces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/peer_script.h"
#include "support/test_ports.h"

namespace {

TEST(MonitorPeers, LeaseDrivesSlotAndAnnouncementIsLogged) {
  ::setenv("HB_BROADCAST_PORT", std::to_string(TestPorts(1)).c_str(), 1);
  RunPeerScript("tests/monitor/peer_monitor.sh");
}

}  // namespace
