// Test ports: blocks that concurrent test processes never share, outside the range the
// kernel takes local ports from for outgoing connections.
#include "support/test_ports.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Whether ports `first` to `last` stay clear of the ephemeral range.
bool OutsideEphemeral(int first, int last) {
  int low = 32768, high = 60999;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%d %d", &low, &high) != 2) low = 32768, high = 60999;
    std::fclose(f);
  }
  return last < low || first > high;
}

TEST(TestPorts, ConsecutivePortsOutsideTheEphemeralRangeNeverTwice) {
  int a = TestPorts(40);
  int b = TestPorts(40);  // no longer fits the first block
  int c = TestPorts();
  EXPECT_GE(a, kTestPortBase);
  EXPECT_TRUE(OutsideEphemeral(a, a + 39)) << a;
  EXPECT_TRUE(OutsideEphemeral(b, b + 39)) << b;
  EXPECT_TRUE(b >= a + 40 || b + 40 <= a) << a << " " << b;
  EXPECT_EQ(c, b + 40);
}

TEST(TestPorts, AnotherProcessGetsAnotherBlock) {
  int report[2], release[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(release[1]);
    int port = TestPorts(kTestPortBlock);
    (void)!::write(report[1], &port, sizeof port);
    char done;
    (void)!::read(release[0], &done, 1);  // holds its block until the parent has taken one
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  ::close(release[0]);
  int theirs = 0;
  ASSERT_EQ(::read(report[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
  int ours = TestPorts(kTestPortBlock);
  ::close(release[1]);
  ::waitpid(child, nullptr, 0);
  EXPECT_GT(theirs, 0);
  EXPECT_GT(ours, 0);
  EXPECT_NE(theirs, ours);
}

}  // namespace
