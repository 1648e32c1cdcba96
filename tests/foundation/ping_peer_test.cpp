// The one ICMP echo, against this machine's own loopback.
#include "foundation/ping.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Echo needs an ICMP datagram socket (ping_group_range) or a raw one (CAP_NET_RAW).
bool IcmpAvailable() {
  for (int type : {SOCK_DGRAM, SOCK_RAW}) {
    int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

TEST(TalksockPing, LoopbackAnswersAndNonAddressesDoNot) {
  if (!IcmpAvailable()) GTEST_SKIP() << "no ICMP socket allowed here";
  EXPECT_EQ(Talksock_PING("127.0.0.1", 1), 1);
  EXPECT_EQ(Talksock_PING("127.0.0.1", 1), 1);  // the next echo matches its own reply
  EXPECT_EQ(Talksock_PING("not an address", 1), 0);
  EXPECT_EQ(Talksock_PING("300.1.1.1", 1), 0);
}

}  // namespace
