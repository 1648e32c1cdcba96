// The TFTP and HTTP boot servers of the DHCP servers: started with each DHCP server, stopped
// with the servers, and put into the program's start-up and shutdown entries.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/parts.h"

// Ports of TFTP and HTTP boot, from [NETBOOT] of "config/hosts.ini" (TFTP_PORT 69,
// TFTP_SLOT_PORT 42000, HTTP_BOOT_PORT 80 when absent), so tests can run them unprivileged;
// TFTP_SLOT_PORT 0 lets each transfer slot take any free port, so that servers side by side
// never share one.
struct TftpPorts {
  uint16_t tftp = 69;
  uint16_t slots = 42000;
  uint16_t http_boot = 80;
};
TftpPorts LoadTftpPorts();

// Starts the TFTP server of DHCP server `server` on its address (stopping one left from an
// earlier start) and, when its DHCP part runs, its HTTP boot server. 1 when TFTP serves.
int TFTP_Start_Server(int server);
// Stops every TFTP and HTTP boot server; running transfers end at their next wait.
void TFTP_StopServers();
// The TFTP status text of a server ("TFTP not running" when none was started).
std::string TftpStatus(int server);

// Hooks TFTP into each DHCP server start and fills the entries it owns (the cache release of
// shutdown). Call after the DHCP part has registered.
void RegisterTftp(Parts& parts);
