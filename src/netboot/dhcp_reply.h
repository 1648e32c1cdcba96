// What one DHCP server does with one datagram: parse it, find or assign the client's
// entry, build the reply in the same record and send it on the socket it came in on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netboot/dhcp_packet.h"
#include "netboot/dhcp_packet_io.h"
#include "netboot/dhcp_server.h"

// Reads one datagram into `r` and logs it at level 2. Returns 1 when it is a request to
// answer, 0 when it must be dropped.
int DHCP_ParseRequest(DhcpServer& server, const uint8_t* data, size_t size, const DatagramSource& from,
                      DhcpRequest& r);

// Answers a DHCP or BOOTP request. Returns the client-table index offered or acknowledged
// (>= 0), -1 when nothing was sent, the send failed or no index applies (INFORM), -2 after a
// DECLINE, -3 after a RELEASE.
int DHCP_Send_Reply(DhcpServer& server, DhcpRequest& r, DhcpPacketIo& io, DhcpSocketKind socket);

// Answers an Apple BSDP INFORM (LIST or SELECT) to the sender's address, on the reply port
// it names when that is below 1024, else on the DHCP client port. Returns 1.
int DHCP_Send_BSDP_Reply(DhcpServer& server, DhcpRequest& r, DhcpPacketIo& io, DhcpSocketKind socket);

// One datagram of the receive loop: parse, dispatch, and after an OFFER or ACK record the
// client's architecture and its row in the client list.
void DHCP_HandleDatagram(DhcpServer& server, const uint8_t* data, size_t size, const DatagramSource& from,
                         DhcpPacketIo& io);

// Writes `text` when the server's DHCP_LogLevel is at least `level`, ending it with a line
// feed when it has none.
void DhcpLog(const DhcpServer& server, int level, const std::string& text);
