// The socket maker a server uses: the real one, or the stub a test installed.
#include <mutex>

#include "netboot/dhcp_packet_io.h"

namespace {

std::mutex opener_mutex;
DhcpSocketOpener installed;

}  // namespace

void SetDhcpSocketOpener(DhcpSocketOpener opener) {
  std::lock_guard<std::mutex> lock(opener_mutex);
  installed = std::move(opener);
}

DhcpSocketsResult OpenServerSockets(const std::string& interface_name, uint32_t server_address, uint16_t dhcp_port,
                                    uint16_t bsdp_port) {
  DhcpSocketOpener opener;
  {
    std::lock_guard<std::mutex> lock(opener_mutex);
    opener = installed;
  }
  return opener ? opener(interface_name, server_address, dhcp_port, bsdp_port)
                : OpenDhcpSockets(interface_name, server_address, dhcp_port, bsdp_port);
}
