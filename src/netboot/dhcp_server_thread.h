// The thread of one DHCP server: it waits for the adapter's link, opens the sockets, lays
// out the address plan, starts the server's TFTP and then runs the receive loop.
#pragma once

#include <atomic>

#include "netboot/dhcp_packet_io.h"
#include "netboot/dhcp_server.h"

// The thread body of server `server`; returns when `stop` or the servers-running flag
// ends it, or at once when the server cannot serve (its status texts say why).
void DHCP_init_port(int server, const std::atomic<bool>& stop);
// The receive loop on open sockets; returns when the servers stop.
void DHCP_ServerThread(DhcpServer& server, DhcpPacketIo& io, const std::atomic<bool>& stop);
