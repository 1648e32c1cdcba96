/*
 * Reads and writes a server's switch list and derives the address plan from it. Parsing picks a
 * reserved base from the switch COUNT, then lays each switch's client-port block end to end from
 * that base; the dynamic range starts right after the last block. Formatting writes the plan back,
 * with a RANGE key showing each block's first and last address.
 */
#include "netboot/switch_list.h"

#include <cstdio>

#include "foundation/ini.h"
#include "foundation/log.h"

int SwitchReservedBase(int count) {
  // The base steps up by five for every five switches: COUNT 7 gives 15, COUNT 27 or more gives
  // 50, and zero or negative counts give 10.
  if (count <= 6) return 10;
  if (count <= 11) return 15;
  if (count <= 16) return 20;
  if (count <= 21) return 25;
  if (count <= 26) return 30;
  return 50;
}

SwitchPlan ParseSwitchList(const std::string& text, int subnet_size, std::vector<std::string>* notes) {
  SwitchPlan plan;
  if (text.empty()) return plan;
  auto note = [notes](const std::string& line) {
    if (notes != nullptr) notes->push_back(line);
  };
  const char* section = "[SWITCHES]";
  int32_t count = 0;
  GetIniValue(text, section, "COUNT", count);
  // The base comes from the raw COUNT, before clamping, so a COUNT of 40 still gets base 50 though
  // only 8 switches are read.
  plan.reserved_base = SwitchReservedBase(count);
  if (count > kMaxSwitches) {
    note(FormatText("Switch list COUNT %d is more than %d; only %d switches are used\n", count, kMaxSwitches,
                    kMaxSwitches));
    count = kMaxSwitches;
  }
  if (count < 0) count = 0;
  int running = plan.reserved_base;
  for (int j = 0; j < count; ++j) {
    SwitchRecord sw;
    std::string mac_text;
    // A switch without a MAC key is still pushed as a default record with no block, so the j-th
    // record stays at position j.
    if (GetIniValue(text, section, FormatText("SWITCH_%02d_MAC", j), mac_text, 31)) {
      if (auto mac = ParseMac(mac_text)) sw.mac = *mac;
      GetIniValue(text, section, FormatText("SWITCH_%02d_IP", j), sw.ip_text, 55);
      GetIniValue(text, section, FormatText("SWITCH_%02d_SNMP", j), sw.snmp);
      GetIniValue(text, section, FormatText("SWITCH_%02d_MMIB", j), sw.mmib, 31);
      GetIniValue(text, section, FormatText("SWITCH_%02d_MODEL", j), sw.model, 47);
      GetIniValue(text, section, FormatText("SWITCH_%02d_CLIENTPORTS", j), sw.client_ports);
      if (sw.client_ports < 0) {
        note(FormatText("Switch %d: CLIENTPORTS %d read as 0\n", j, sw.client_ports));
        sw.client_ports = 0;
      }
      if (sw.client_ports > subnet_size) sw.client_ports = subnet_size;
      sw.first_client_index = running;
      running += sw.client_ports;
      plan.total_client_ports += sw.client_ports;
    }
    plan.switches.push_back(sw);
  }
  // For example, COUNT 2 with 12 and 8 client ports gives base 10, blocks starting at 10 and 22,
  // and a dynamic range starting at 30.
  plan.first_dynamic_index = plan.reserved_base + plan.total_client_ports;
  if (plan.first_dynamic_index > subnet_size) {
    note(FormatText("Switch blocks end at index %d, beyond the %d addresses of the server\n",
                    plan.first_dynamic_index, subnet_size));
    plan.first_dynamic_index = subnet_size;
  }
  return plan;
}

namespace {

std::string Line(const std::string& key, const std::string& value) {
  char field[64];
  // Pads the key to 24 characters so the equals signs line up; the MAC key's leading newline
  // counts toward that width.
  std::snprintf(field, sizeof field, "%-24s", key.c_str());
  return std::string(field) + " = " + value;
}

std::string Quoted(const std::string& value) { return "\"" + IniSafeString(value) + "\""; }

// Puts the table index in the last octet, after the server's first three octets.
std::string BlockAddress(const Ipv4Octets& server, int index) {
  return FormatText("%d.%d.%d.%d", server[0], server[1], server[2], index);
}

}  // namespace

std::string FormatSwitchList(const SwitchPlan& plan, const Ipv4Octets& server) {
  std::string out = FormatText("[SWITCHES]\nCOUNT = %d\n", static_cast<int>(plan.switches.size()));
  for (size_t j = 0; j < plan.switches.size(); ++j) {
    const SwitchRecord& sw = plan.switches[j];
    int n = static_cast<int>(j);
    // The switch's MAC is quoted so that it reads back as its own value.
    out += Line(FormatText("\nSWITCH_%02d_MAC", n),
                Quoted(FormatText("%x:%x:%x:%x:%x:%x", sw.mac[0], sw.mac[1], sw.mac[2], sw.mac[3], sw.mac[4],
                                  sw.mac[5]))) + "\n";
    out += Line(FormatText("SWITCH_%02d_IP", n), Quoted(sw.ip_text)) + "\n";
    out += Line(FormatText("SWITCH_%02d_SNMP", n), FormatText("%d", sw.snmp)) + "\n";
    out += Line(FormatText("SWITCH_%02d_MMIB", n), Quoted(sw.mmib)) + "\n";
    out += Line(FormatText("SWITCH_%02d_MODEL", n), Quoted(sw.model)) + "\n";
    out += Line(FormatText("SWITCH_%02d_CLIENTPORTS", n), FormatText("%d", sw.client_ports)) + "\n";
    // A switch with no client ports has no block, so it gets no RANGE line.
    if (sw.client_ports != 0) {
      out += Line(FormatText("SWITCH_%02d_RANGE", n),
                  Quoted(BlockAddress(server, sw.first_client_index) + " -> " +
                         BlockAddress(server, sw.first_client_index + sw.client_ports - 1)));
    }
  }
  return out + "\n\n";
}

std::string SwitchListPath(int server_index) { return FormatText("config/server_%d_switchlist.txt", server_index); }
