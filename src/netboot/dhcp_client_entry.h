// One address of a server's client table: the pool entry of DHCP and, at the same time, the
// client machine that the client link reports into and the monitor draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "netboot/net_text.h"

// Client states. 1, 2 and 4 belong to the client link (2 and 4: the client is running).
enum : int32_t {
  kEntryIdle = 0, kEntryLinkStarting = 1, kEntryLinkRunning = 2, kEntryPxe = 3, kEntryLinkReporting = 4,
  kEntrySwitch = 5,
};

// Capacities of the entry's texts (characters, without the terminating NUL).
constexpr size_t kEntryAddressTextCapacity = 31;
constexpr size_t kEntryTextCapacity = 63;      // serial number, model, asset tag
constexpr size_t kEntryProgressCapacity = 17;

struct DhcpClientEntry {
  int32_t state = kEntryIdle;
  int32_t moved = 0;               // 1 after the entry was turned into a switch
  int64_t last_contact = 0;        // seconds since 1970 of the client's last status; 0 never
  int32_t client_values[2] = {0, 0};
  std::shared_ptr<const std::string> thumbnail;  // encoded screen picture, shared by copies; null when none
  uint32_t address = 0;            // network byte order
  std::string address_text;
  MacAddress mac{};                // zero: free; FF..FF: declined
  std::string serial_number;
  std::string model;               // until the client reports: the boot activity
  std::string asset_tag;
  std::string progress;
  int32_t changed = 0;             // the monitor must redraw it
  int32_t architecture = 0;        // of the last OFFER or ACK
  int64_t expiry = 0;              // end of hold or lease; 0 = free
  int32_t declined = 0;
  MacAddress pxe_block_mac{};
  int64_t pxe_block_until = 0;     // 0 = no temporary PXE block
};
