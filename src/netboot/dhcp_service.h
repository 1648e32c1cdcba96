// The running network-boot service: one thread per started DHCP server (its receive
// loop), the next-free scan and the silent-client ping, started by DHCP_Start and stopped
// through the servers-running flag.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "netboot/dhcp_packet_io.h"
#include "netboot/dhcp_server.h"
#include "platform/service.h"

// Starts every configured server whose AutoStart is set, after a fresh adapter scan (so a
// start after a stop serves again), then the scan and ping threads (once per process).
// Servers still running from an earlier start are stopped first. Returns 1.
int DHCP_Start();
// Clears the servers-running flag and waits (at most 3 s each) for the server threads.
void DHCP_StopServers();

// The thread body of one server: prepares the adapter, opens the sockets, lays out the
// address plan, then serves until `stop` or the servers-running flag ends it.
void DHCP_init_port(int server, const std::atomic<bool>& stop);
// The receive loop on open sockets; returns when the servers stop.
void DHCP_ServerThread(DhcpServer& server, DhcpPacketIo& io, const std::atomic<bool>& stop);

// One pass of the next-free scan over the running servers, which also saves the
// reservations of a server whose leases changed (at most every 2 seconds).
void DHCP_Find_Next_Free_Slot_pass();
// One pass of the silent-client ping: clients in state 3 or 4 silent for more than 60 s
// that do not answer become idle.
void DHCP_PingSilent_pass();

// The program holding a UDP port, as the socket table names it; "" when none is found.
std::string FindPortBlocker(uint16_t port);

// Replaces the socket maker (tests); an empty function restores OpenDhcpSockets.
using DhcpSocketOpener = std::function<DhcpSocketsResult(const std::string& interface_name, uint32_t server_address,
                                                         uint16_t dhcp_port, uint16_t bsdp_port)>;
void SetDhcpSocketOpener(DhcpSocketOpener opener);

// What later parts hook into a server start: the TFTP server of a server index (left
// empty, TFTP is not served).
struct NetbootHooks {
  std::function<void(int)> start_tftp_server;
};
NetbootHooks& GetNetbootHooks();

// The Service that shutdown stops: all network-boot threads.
Service& NetbootService();
