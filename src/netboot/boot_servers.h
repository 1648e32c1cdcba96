// The TFTP and HTTP boot servers of the DHCP servers: started with each DHCP server, stopped
// with the servers and at shutdown. Starting and stopping never hold up the status, and a
// server that does not end in time is kept and waited for again later.
#pragma once

#include <string>

#include "platform/service.h"

// Starts the TFTP server of DHCP server `server` on its address (stopping one left from an
// earlier start) and, when its DHCP part runs, its HTTP boot server. 1 when TFTP serves.
int TFTP_Start_Server(int server);
// Stops every TFTP and HTTP boot server, waiting at most a few seconds; running transfers
// end at their next wait.
void TFTP_StopServers();
// The TFTP status text of a server ("TFTP not running" when none was started).
std::string TftpStatus(int server);
// Whether the TFTP server of `server` was started and its dispatcher still serves.
bool TftpServing(int server);

// The boot servers as one Service for shutdown: RequestStop asks them all to stop, Join
// waits for them within its time limit.
Service& BootServersService();
