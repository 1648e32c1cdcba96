// DHCP, BOOTP and BSDP datagrams as records: parsing a received datagram and building the
// reply in the same record. Pure functions of bytes; no sockets, no clock, no log.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "netboot/net_text.h"

constexpr size_t kDhcpPacketSize = 1024;
constexpr int kDhcpOptionsStart = 240;

// Message types (option 53) and BSDP message types (sub-option 1 of option 43).
enum : uint8_t {
  kDhcpBootp = 0, kDhcpDiscover = 1, kDhcpOffer = 2, kDhcpRequest = 3, kDhcpDecline = 4,
  kDhcpAck = 5, kDhcpNak = 6, kDhcpRelease = 7, kDhcpInform = 8,
};
enum : uint8_t { kBsdpList = 1, kBsdpSelect = 2 };

// Client architectures (option 93) and the two Apple codes the vendor class gives.
enum : int {
  kArchBios = 0, kArchEfiIa32 = 6, kArchEfiBc = 7, kArchEfiX64 = 9, kArchEfiArm64 = 11,
  kArchMacBook = 254, kArchApple = 255,
};

// One received datagram; the reply is built in place.
struct DhcpRequest {
  std::array<uint8_t, kDhcpPacketSize> packet{};
  std::string spare;          // always empty; the parenthesised item of request log lines
  std::string mac_text;       // chaddr as lower-case hex pairs joined by ":" (at most 16 bytes)
  int32_t length = 0;         // bytes received; after building, bytes to send
  uint32_t sender_address = 0;  // network order
  uint8_t request_type = 0;   // option 53, 0 for plain BOOTP
  uint8_t reply_type = 0;
  uint8_t bsdp_type = 0;
  int32_t options_length = kDhcpOptionsStart;
  int32_t architecture = 0;
  std::string boot_file;      // at most 127 characters
  std::string vendor_class;   // option 60, at most 63 characters
  std::array<uint8_t, 255> vendor_options{};  // option 43
  int32_t vendor_options_length = 0;
  int32_t bsdp_version = 0;
  int32_t bsdp_reply_port = 0;  // BSDP sub-option 5; 0 when absent
  uint32_t requested_address = 0;  // option 50, network order; 0 when absent

  uint8_t op() const { return packet[0]; }
  uint8_t hlen() const { return packet[2]; }
  uint32_t ciaddr() const { return Field32(12); }
  uint32_t yiaddr() const { return Field32(16); }
  uint32_t giaddr() const { return Field32(24); }
  MacAddress mac() const;
  uint32_t Field32(size_t offset) const;  // raw bytes as stored (network order)
  void SetField32(size_t offset, uint32_t network_order);
};

// Reads `size` bytes (at most 1024 are kept) into a cleared `r`. Returns 1 when it is a
// request (op 1, at least one byte), 0 when it must be dropped. Every option and
// sub-option is read only within its own length and the received bytes.
int DHCP_ParseDatagram(const uint8_t* data, size_t size, DhcpRequest& r);

// Writes option `code` at the options length: the length byte when `length` >= 0, then the
// bytes; code 255 with length -1 writes the single END byte. Grows the options length.
// Returns false (writing nothing) when it would not fit the packet.
bool DHCP_PutOption(DhcpRequest& r, int code, int length, const void* bytes);
// Writes `value` big-endian in 1, 2 or 4 bytes as option `code`.
bool DHCP_PutOptionInt(DhcpRequest& r, int code, int width, uint32_t value);

// The boot folders, fixed when the configuration is loaded.
extern const char* const kTftpX86Folder;
extern const char* const kTftpX64Folder;
extern const char* const kTftpArm64Folder;

// The boot file for `architecture` and `selector` (Legacy_image, plus 100 with Force_EFI)
// into `out` (may be empty). Returns 1.
int DHCP_SelectBootFile(std::string& out, const std::string& mac_text, int architecture, int selector);
// The label of logs and client rows: "EFI_x64", "Legacy:x86", "Apple", "Arch_%02X", ...
std::string DHCP_ArchitectureLabel(int architecture, int selector);

// What a reply says about this server.
struct DhcpReplyContext {
  Ipv4Octets server{};
  std::string address_text;   // option 66 and the BSDP-less vendor option
  std::string host_name;      // sname, at most 63 characters
  int subnet_size = 255;      // mask 255.255.0.0 above 255
  Ipv4Octets gateway{};
  Ipv4Octets dns1{};
  Ipv4Octets dns2{};
  bool vendor_specific = false;
  uint32_t lease_time = 300;
};

// The options area and server fields of an OFFER, ACK or INFORM-ACK, in their fixed order.
// `pxe_blocked` clears the boot file and the file field first.
void DHCP_AddOptions(const DhcpReplyContext& ctx, DhcpRequest& r, bool pxe_blocked);
// A DHCPNAK: options 53 (6), 54 and END only.
void DHCP_AddNakOptions(const DhcpReplyContext& ctx, DhcpRequest& r);
// The whole BSDP reply to an Apple INFORM (LIST or SELECT), op 2, ready to send.
void DHCP_BuildBsdpReply(const DhcpReplyContext& ctx, DhcpRequest& r);
// Puts `file` into the file field (NUL-terminated, cut to 127) and the boot-file field.
void DHCP_SetBootFile(DhcpRequest& r, const std::string& file);
// Clears the reply's options area and resets the options length.
void DHCP_ClearOptions(DhcpRequest& r);
