// Ports of TFTP and HTTP boot, from [NETBOOT] of "config/hosts.ini" (TFTP_PORT 69,
// TFTP_SLOT_PORT 42000, HTTP_BOOT_PORT 80 when absent), so tests can run them unprivileged.
// Slot n listens on TFTP_SLOT_PORT + n; TFTP_SLOT_PORT 0 gives each slot a free port.
#pragma once

#include <cstdint>

struct TftpPorts {
  uint16_t tftp = 69;
  uint16_t slots = 42000;
  uint16_t http_boot = 80;
};
TftpPorts LoadTftpPorts();
