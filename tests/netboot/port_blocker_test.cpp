// Naming the program that holds a server's port from the socket table ss prints.
#include "netboot/port_blocker.h"

#include <gtest/gtest.h>

namespace {

TEST(PortBlocker, OnlySocketsTheBindCollidesWithAreNamed) {
  struct Case {
    const char* name;
    const char* table;
    const char* blocker;
  } cases[] = {
      {"wildcard on this interface",
       "UNCONN 0 0 0.0.0.0%bench1:67 0.0.0.0:* users:((\"dnsmasq\",pid=7,fd=4))\n", "dnsmasq"},
      {"this address", "UNCONN 0 0 10.100.2.2:67 0.0.0.0:* users:((\"dhcpd\",pid=7,fd=4))\n", "dhcpd"},
      {"wildcard on no device", "UNCONN 0 0 0.0.0.0:67 0.0.0.0:* users:((\"udhcpd\",pid=7,fd=4))\n", "udhcpd"},
      {"IPv6 wildcard", "UNCONN 0 0 *:67 *:* users:((\"kea-dhcp4\",pid=7,fd=4))\n", "kea-dhcp4"},
      // Another server of this program, tied to its own interface, is no blocker.
      {"other interface first",
       "UNCONN 0 0 0.0.0.0%bench0:67 0.0.0.0:* users:((\"hbserver\",pid=5,fd=9))\n"
       "UNCONN 0 0 0.0.0.0%bench1:67 0.0.0.0:* users:((\"dnsmasq\",pid=7,fd=4))\n",
       "dnsmasq"},
      {"children being started beside the holder",
       "UNCONN 0 0 0.0.0.0:67 0.0.0.0:* users:((\"\",pid=8,fd=3),(\"ss\",pid=9,fd=3),(\"dnsmasq\",pid=7,fd=4))\n",
       "dnsmasq"},
      {"other address", "UNCONN 0 0 10.100.1.2:67 0.0.0.0:* users:((\"dhcpd\",pid=7,fd=4))\n", ""},
      {"port that only ends the same", "UNCONN 0 0 0.0.0.0:1067 0.0.0.0:* users:((\"x\",pid=7,fd=4))\n", ""},
      {"port in the peer column", "UNCONN 0 0 10.100.2.2:5000 10.100.2.9:67 users:((\"x\",pid=7,fd=4))\n", ""},
      {"no program shown", "UNCONN 0 0 0.0.0.0:67 0.0.0.0:*\n", ""},
      {"empty table", "", ""},
  };
  for (const Case& c : cases) {
    // A row without a users list, or no rows at all, gives ""; the case name labels any failure.
    EXPECT_EQ(PortBlockerInSocketTable(c.table, "10.100.2.2", "bench1", 67), c.blocker) << c.name;
  }
}

}  // namespace
