// The two datagram sockets of one DHCP server (DHCP and BSDP) behind one small interface,
// so that the server logic runs against a stub in tests. The real sockets, which need
// privileges, are made by OpenDhcpSockets (dhcp_sockets.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

enum class DhcpSocketKind { kDhcp, kBsdp };

struct DatagramSource {
  DhcpSocketKind socket = DhcpSocketKind::kDhcp;
  uint32_t address = 0;  // network order
  uint16_t port = 0;
};

class DhcpPacketIo {
 public:
  virtual ~DhcpPacketIo() = default;
  // Waits at most `timeout_ms` for a datagram, the DHCP socket first. Returns the bytes
  // read into `buffer` (cut to `capacity`), 0 when none came, negative on an error.
  virtual int Receive(int timeout_ms, uint8_t* buffer, size_t capacity, DatagramSource& from) = 0;
  // Sends on the socket a request came in on. Returns 0, or the errno of the failure.
  virtual int Send(DhcpSocketKind socket, uint32_t address, uint16_t port, const uint8_t* bytes, size_t size,
                   bool dont_route) = 0;
  virtual bool HasBsdp() const = 0;
};

// What opening the sockets gave.
struct DhcpSocketsResult {
  std::unique_ptr<DhcpPacketIo> io;  // null when the DHCP socket could not be made
  int create_error = 0;  // errno of socket(); the DHCP socket was not created
  int bind_error = 0;    // errno of bind() on the DHCP port
  int bsdp_create_error = 0;
  int bsdp_bind_error = 0;
};

// UDP sockets on 0.0.0.0:`dhcp_port` and 0.0.0.0:`bsdp_port` tied to `interface_name`
// (SO_BINDTODEVICE), broadcast on, replies sent from `server_address`. The BSDP socket is
// optional: the result still has an io without it.
DhcpSocketsResult OpenDhcpSockets(const std::string& interface_name, uint32_t server_address, uint16_t dhcp_port,
                                  uint16_t bsdp_port);

// How a server gets its sockets: OpenDhcpSockets, unless a test installed its own maker (an
// empty function restores OpenDhcpSockets).
using DhcpSocketOpener = std::function<DhcpSocketsResult(const std::string& interface_name, uint32_t server_address,
                                                         uint16_t dhcp_port, uint16_t bsdp_port)>;
void SetDhcpSocketOpener(DhcpSocketOpener opener);
DhcpSocketsResult OpenServerSockets(const std::string& interface_name, uint32_t server_address, uint16_t dhcp_port,
                                    uint16_t bsdp_port);
