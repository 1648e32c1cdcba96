// The IPv4 network adapters of this machine (getifaddrs and netlink): address, link state
// and whether the address is static.
#pragma once

#include <string>
#include <vector>

// DHCP states of an adapter's address.
enum : int { kAdapterStatic = 0, kAdapterDhcp = 1, kAdapterDhcpKnownServer = 2 };

struct NetAdapter {
  int interface_index = 0;
  std::string name;         // interface name
  std::string description;  // shown in the adapter list
  std::string connection;   // used by the address commands
  std::string ipv4 = "0.0.0.0";
  int selected_for_change = 0;
  int dhcp_state = kAdapterStatic;
  int link_up = 0;
  int status_wanted = 0;
};

// Every adapter with an IPv4 address or a link, in interface-index order, loopback left
// out. An address that the kernel holds with a lifetime (given by a DHCP client) counts as
// dynamic; one held forever counts as static. False when the enumeration failed.
bool EnumerateAdapters(std::vector<NetAdapter>& out);
