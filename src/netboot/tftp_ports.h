// Ports of TFTP and HTTP boot, from [NETBOOT] of "config/hosts.ini" (TFTP_PORT 69,
// TFTP_SLOT_PORT 42000, HTTP_BOOT_PORT 80 when absent), so tests can run them unprivileged.
#pragma once

#include <cstdint>

struct TftpPorts {
  uint16_t tftp = 69;
  uint16_t slots = 42000;
  uint16_t http_boot = 80;
};
TftpPorts LoadTftpPorts();
