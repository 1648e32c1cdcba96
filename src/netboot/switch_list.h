// The switch list of one server, "config/server_%d_switchlist.txt": the network switches
// whose ports get reserved address blocks, and the address plan those blocks give.
#pragma once

#include <string>
#include <vector>

#include "netboot/net_text.h"

constexpr int kMaxSwitches = 8;

struct SwitchRecord {
  std::string ip_text;  // management address, at most 55 characters
  MacAddress mac{};
  int32_t snmp = 0;
  int32_t seen = 0;     // 1 once the switch has asked for an address
  std::string mmib;     // at most 31 characters
  std::string model;    // at most 47 characters
  int32_t first_client_index = 0;
  int32_t client_ports = 0;
};

// The switch part of a server: the switches and where the dynamic range starts.
struct SwitchPlan {
  std::vector<SwitchRecord> switches;  // at most kMaxSwitches
  int32_t total_client_ports = 0;
  int32_t reserved_base = 10;
  int32_t first_dynamic_index = 10;
};

// The reserved base for a switch-list COUNT (10, 15, 20, 25, 30 or 50).
int SwitchReservedBase(int count);

// The plan a switch-list text gives for a table of `subnet_size` entries. Counts and
// client ports outside their bounds are clamped (COUNT at most 8, CLIENTPORTS at least 0,
// the first dynamic index at most `subnet_size`); each clamp adds a line to `notes`.
// An empty text gives no switches and first dynamic index 10.
SwitchPlan ParseSwitchList(const std::string& text, int subnet_size, std::vector<std::string>* notes);

// The file text (LF line ends) for `plan` on a server whose address is `server`.
std::string FormatSwitchList(const SwitchPlan& plan, const Ipv4Octets& server);

std::string SwitchListPath(int server_index);
