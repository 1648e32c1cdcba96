// Any datagram through the DHCP/BSDP parser, then through the reply builders that read
// what the parser kept.
#include <cstddef>
#include <cstdint>

#include "netboot/dhcp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DhcpRequest r;
  if (DHCP_ParseDatagram(data, size, r) == 0) return 0;
  DhcpReplyContext ctx;
  ctx.server = {10, 100, 1, 2};
  ctx.address_text = "10.100.1.2";
  ctx.host_name = "bench";
  ctx.vendor_specific = true;
  ctx.gateway = {10, 100, 0, 1};
  ctx.dns1 = {8, 8, 8, 8};
  DhcpRequest reply = r;
  std::string file;
  DHCP_SelectBootFile(file, reply.mac_text, reply.architecture, 101);
  DHCP_ClearOptions(reply);
  DHCP_SetBootFile(reply, file);
  DHCP_AddOptions(ctx, reply, false);
  if (r.architecture == kArchApple) DHCP_BuildBsdpReply(ctx, r);
  return 0;
}
