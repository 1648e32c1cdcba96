// Helpers of the network-boot tests: request datagrams, reply options, a stub of the
// sockets, and a server laid out without a network.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "netboot/dhcp_packet.h"
#include "netboot/dhcp_packet_io.h"

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex);

// A BOOTP request from `mac` with the given options (code -> data); type -1 leaves out
// option 53. Options are written in code order, then END.
Bytes MakeRequest(int type, const MacAddress& mac, std::map<int, Bytes> options = {}, uint32_t ciaddr = 0,
                  uint32_t giaddr = 0);
// An Apple INFORM with vendor class "AAPLBSDPC/i386/MacBookPro11,1" and option 43 bytes.
Bytes MakeBsdpInform(const MacAddress& mac, const Bytes& vendor_options);

// The options of a reply, in order of appearance (code, data).
std::vector<std::pair<int, Bytes>> ReplyOptions(const uint8_t* packet, size_t size);
// The data of option `code`, or nothing.
bool FindOption(const std::vector<std::pair<int, Bytes>>& options, int code, Bytes* data = nullptr);

struct SentDatagram {
  DhcpSocketKind socket;
  uint32_t address;
  uint16_t port;
  bool dont_route;
  Bytes bytes;
};

// Sockets that record what is sent and hand out queued datagrams.
class StubPacketIo : public DhcpPacketIo {
 public:
  void Queue(const Bytes& bytes, DatagramSource from = {});
  int Receive(int timeout_ms, uint8_t* buffer, size_t capacity, DatagramSource& from) override;
  int Send(DhcpSocketKind socket, uint32_t address, uint16_t port, const uint8_t* bytes, size_t size,
           bool dont_route) override;
  bool HasBsdp() const override { return true; }
  std::vector<SentDatagram> Sent();
  int send_error = 0;

 private:
  std::mutex mutex_;
  std::vector<std::pair<Bytes, DatagramSource>> queue_;
  std::vector<SentDatagram> sent_;
};

// A table lookup of an address value from its text.
uint32_t Addr(const std::string& text);
MacAddress Mac(uint8_t last);
