// The running network-boot service: one thread per started DHCP server, the next-free scan
// and the silent-client ping, started by DHCP_Start and stopped through the servers-running
// flag. A server's thread is never replaced while it still runs.
#pragma once

#include "netboot/netboot_hooks.h"
#include "platform/service.h"

// Starts every configured server whose AutoStart is set, after a fresh adapter scan (so a
// start after a stop serves again), then the scan and ping threads (once per process).
// Servers still running from an earlier start are stopped first; one whose earlier thread
// has not ended 15 s later is not started (logged). Returns 1.
int DHCP_Start();
// Clears the servers-running flag and waits at most 3 s (scaled like every long wait) for
// each server thread. A thread still ending is kept: the next DHCP_Start and the shutdown
// wait for it.
void DHCP_StopServers();

// The Service that shutdown stops: all network-boot threads.
Service& NetbootService();
