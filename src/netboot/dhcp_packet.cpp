/*
 * Reads a received BOOTP/DHCP datagram into a DhcpRequest and builds the reply in that same packet
 * buffer. DHCP_ParseDatagram keeps at most kDhcpPacketSize bytes and walks the options from offset
 * 240. The vendor class overrides option 93 as the architecture, and BSDP sub-options are read
 * only for the two Apple codes. Replies append options through DHCP_PutOption at options_length,
 * which grows with each option that fits. The option builders end with the END byte;
 * DHCP_BuildBsdpReply first clears the request's options and finally sets the length to send.
 */
#include "netboot/dhcp_packet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Fixed BOOTP header offsets: chaddr 16 bytes at 28, sname 64 at 44, file 128 at 108.
constexpr size_t kChaddrOffset = 28;
constexpr size_t kChaddrSize = 16;
constexpr size_t kSnameOffset = 44;
constexpr size_t kSnameSize = 64;
constexpr size_t kFileOffset = 108;
constexpr size_t kFileSize = 128;
constexpr size_t kMacTextCapacity = 63;
constexpr size_t kVendorClassCapacity = 63;
constexpr size_t kBootFileCapacity = 127;

// The one boot image a BSDP LIST offers, by this ID and name.
const char kBsdpImageName[] = "ZPX Hexawipe";
const uint8_t kBsdpImageId[4] = {0x01, 0x00, 0x10, 0x01};

std::string ClientMacText(const DhcpRequest& r) {
  // Uses hlen capped at 16: hlen 0 gives an empty text, 6 gives "00:1a:2b:3c:4d:5e".
  size_t count = std::min<size_t>(r.hlen(), kChaddrSize);
  std::string text;
  char part[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(part, sizeof part, i == 0 ? "%02x" : ":%02x", r.packet[kChaddrOffset + i]);
    text += part;
  }
  return CutText(text, kMacTextCapacity);
}

// A text from option bytes: ends at the first NUL, cut to `capacity`.
std::string OptionText(const uint8_t* data, size_t length, size_t capacity) {
  size_t n = 0;
  while (n < length && data[n] != 0) ++n;
  return CutText(std::string(reinterpret_cast<const char*>(data), n), capacity);
}

// Walks option 43 as code, length, value. A sub-option longer than the stored bytes ends the walk.
// Two-byte values are big-endian, so bytes 01 01 give 0x0101.
void ReadBsdpSubOptions(DhcpRequest& r) {
  const uint8_t* v = r.vendor_options.data();
  const size_t size = static_cast<size_t>(r.vendor_options_length);
  size_t i = 0;
  while (i + 2 <= size) {
    uint8_t code = v[i];
    size_t length = v[i + 1];
    const uint8_t* data = v + i + 2;
    if (i + 2 + length > size) break;
    if (code == 1 && length >= 1) {
      // A BSDP message type makes the reply an ACK whatever option 53 said.
      r.reply_type = kDhcpAck;
      r.bsdp_type = data[0];
    } else if (code == 2 && length >= 2) {
      r.bsdp_version = data[0] * 256 + data[1];
    } else if (code == 5 && length >= 2) {
      r.bsdp_reply_port = data[0] * 256 + data[1];
    }
    i += 2 + length;
  }
}

// Clears the whole field and copies at most size-1 bytes, so a NUL always follows; a 70-character
// host name keeps 63 in sname.
void SetText(DhcpRequest& r, size_t offset, size_t size, const std::string& text) {
  std::memset(r.packet.data() + offset, 0, size);
  std::memcpy(r.packet.data() + offset, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

const char* const kTftpX86Folder = "TFTP\\x86";
const char* const kTftpX64Folder = "TFTP\\x64";
const char* const kTftpArm64Folder = "TFTP\\arm64";

// Always the first 6 chaddr bytes, whatever hlen says.
MacAddress DhcpRequest::mac() const {
  MacAddress m{};
  std::memcpy(m.data(), packet.data() + kChaddrOffset, 6);
  return m;
}

// memcpy avoids an unaligned read; the bytes come back as stored, unconverted.
uint32_t DhcpRequest::Field32(size_t offset) const {
  uint32_t v;
  std::memcpy(&v, packet.data() + offset, 4);
  return v;
}

void DhcpRequest::SetField32(size_t offset, uint32_t network_order) {
  std::memcpy(packet.data() + offset, &network_order, 4);
}

int DHCP_ParseDatagram(const uint8_t* data, size_t size, DhcpRequest& r) {
  // Reset first so a dropped datagram never keeps fields of an earlier one.
  r = DhcpRequest();
  if (data == nullptr || size == 0) return 0;
  size = std::min(size, kDhcpPacketSize);
  std::memcpy(r.packet.data(), data, size);
  r.length = static_cast<int32_t>(size);
  // Only BOOTREQUEST (op 1) is answered; replies such as op 2 are dropped.
  if (r.op() != 1) return 0;
  r.mac_text = ClientMacText(r);

  int option93 = 0;
  size_t i = kDhcpOptionsStart;
  // Pad bytes are skipped one by one. END, a code with no room for its length byte, or an option
  // longer than the data stops the walk, so later options are lost. A repeated option overwrites
  // the earlier value.
  while (i < size) {
    uint8_t code = r.packet[i];
    if (code == 0) {
      ++i;
      continue;
    }
    if (code == 255 || i + 1 >= size) break;
    size_t length = r.packet[i + 1];
    const uint8_t* value = r.packet.data() + i + 2;
    if (i + 2 + length > size) break;  // truncated: never read past the datagram
    switch (code) {
      case 53:
        if (length >= 1) r.request_type = value[0];
        break;
      case 60:
        r.vendor_class = OptionText(value, length, kVendorClassCapacity);
        break;
      case 43:
        // The length byte is at most 255, the size of vendor_options, so the copy always fits.
        std::memcpy(r.vendor_options.data(), value, length);
        r.vendor_options_length = static_cast<int32_t>(length);
        break;
      case 93:
        // Only the first two bytes count, big-endian: 00 07 gives 7, EFI byte code.
        if (length >= 2) option93 = value[0] * 256 + value[1];
        break;
      case 50:
        // Any other length leaves requested_address at 0.
        if (length == 4) std::memcpy(&r.requested_address, value, 4);
        break;
      default:
        break;
    }
    i += 2 + length;
  }

  // INFORM is answered with ACK; other types keep reply_type 0 unless a BSDP message type sets it
  // below.
  if (r.request_type == kDhcpInform) r.reply_type = kDhcpAck;
  // The vendor class beats option 93, and "MacBook1,1" is tested first, so a text holding both
  // names gives kArchMacBook.
  if (r.vendor_class.find("MacBook1,1") != std::string::npos) {
    r.architecture = kArchMacBook;
  } else if (r.vendor_class.find("AAPLBSDPC") != std::string::npos) {
    r.architecture = kArchApple;
  } else {
    r.architecture = option93;
  }
  if ((r.architecture == kArchMacBook || r.architecture == kArchApple) && r.vendor_options_length > 0) {
    ReadBsdpSubOptions(r);
  }
  return 1;
}

bool DHCP_PutOption(DhcpRequest& r, int code, int length, const void* bytes) {
  size_t at = static_cast<size_t>(r.options_length);
  // need is the length plus 2, or 1 for END (negative length). At options_length 300 a 4-byte
  // option takes 6 bytes and moves it to 306; at 1020 it would reach 1026, past 1024, and is
  // refused.
  size_t need = length >= 0 ? static_cast<size_t>(length) + 2 : 1;
  if (length > 255 || at + need > kDhcpPacketSize) return false;
  r.packet[at] = static_cast<uint8_t>(code);
  if (length >= 0) {
    r.packet[at + 1] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(r.packet.data() + at + 2, bytes, static_cast<size_t>(length));
  }
  r.options_length += static_cast<int32_t>(need);
  return true;
}

bool DHCP_PutOptionInt(DhcpRequest& r, int code, int width, uint32_t value) {
  uint8_t bytes[4];
  // Most significant byte first: width 4 and value 300 give 00 00 01 2C. width must be at most 4,
  // the size of bytes.
  for (int k = 0; k < width; ++k) bytes[k] = static_cast<uint8_t>(value >> (8 * (width - 1 - k)));
  return DHCP_PutOption(r, code, width, bytes);
}

// The MAC text is unused. selector only matters for architectures without a case, such as BIOS: 0
// gives x86 pxeboot.n12, 100 and 101 the EFI loaders, anything else x64 pxeboot.n12. Architecture
// 9 gives "TFTP\x64\bootx64.efi", and MacBook an empty name.
int DHCP_SelectBootFile(std::string& out, const std::string&, int architecture, int selector) {
  char text[260];
  switch (architecture) {
    case kArchEfiIa32:
      std::snprintf(text, sizeof text, "%s\\bootia32.efi", kTftpX86Folder);
      break;
    case kArchEfiBc:
    case kArchEfiX64:
      std::snprintf(text, sizeof text, "%s\\bootx64.efi", kTftpX64Folder);
      break;
    case kArchEfiArm64:
      std::snprintf(text, sizeof text, "%s\\EFI\\Boot\\bootaa64.efi", kTftpArm64Folder);
      break;
    case kArchMacBook:
      text[0] = '\0';
      break;
    case kArchApple:
      std::snprintf(text, sizeof text, "TFTP\\x64\\http_ipxe.efi");
      break;
    default:
      if (selector == 0) std::snprintf(text, sizeof text, "%s\\pxeboot.n12", kTftpX86Folder);
      else if (selector == 100) std::snprintf(text, sizeof text, "%s\\bootia32.efi", kTftpX86Folder);
      else if (selector == 101) std::snprintf(text, sizeof text, "%s\\bootx64.efi", kTftpX64Folder);
      else std::snprintf(text, sizeof text, "%s\\pxeboot.n12", kTftpX64Folder);
      break;
  }
  out = CutText(text, kBootFileCapacity);
  return 1;
}

// The selector only matters for BIOS, where 1 gives "Legacy:x64". MacBook (254) has no case and
// falls to the hex form "Arch_FE".
std::string DHCP_ArchitectureLabel(int architecture, int selector) {
  switch (architecture) {
    case kArchBios:
      if (selector == 1) return "Legacy:x64";
      if (selector == 100) return "Leg:EFI_x86";
      if (selector == 101) return "Leg:EFI_x64";
      return "Legacy:x86";
    case kArchEfiIa32: return "EFI_x86";
    case kArchEfiBc: return "EFI_bc";
    case kArchEfiX64: return "EFI_x64";
    case kArchEfiArm64: return "EFI_ARM64";
    case kArchApple: return "Apple";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "Arch_%02X", static_cast<unsigned>(architecture));
      return text;
    }
  }
}

// The member and the file field get the same cut name, so option 67 written later matches the
// field.
void DHCP_SetBootFile(DhcpRequest& r, const std::string& file) {
  r.boot_file = CutText(file, kBootFileCapacity);
  SetText(r, kFileOffset, kFileSize, r.boot_file);
}

// Zeroes everything from offset 240 on and restarts writing there.
void DHCP_ClearOptions(DhcpRequest& r) {
  std::memset(r.packet.data() + kDhcpOptionsStart, 0, kDhcpPacketSize - kDhcpOptionsStart);
  r.options_length = kDhcpOptionsStart;
}

// Appends at the current options_length, so the options area must already be cleared or fresh. The
// order of the calls is the order on the wire.
void DHCP_AddOptions(const DhcpReplyContext& ctx, DhcpRequest& r, bool pxe_blocked) {
  SetText(r, kSnameOffset, kSnameSize, ctx.host_name);
  // siaddr (offset 20) names this server as the next server.
  r.SetField32(20, Ipv4Value(ctx.server));
  if (pxe_blocked) {
    std::memset(r.packet.data() + kFileOffset, 0, kFileSize);
    r.boot_file.clear();
  }
  DHCP_PutOptionInt(r, 53, 1, r.reply_type);
  const uint8_t mask[4] = {255, 255, static_cast<uint8_t>(ctx.subnet_size > 255 ? 0 : 255), 0};
  DHCP_PutOption(r, 1, 4, mask);
  DHCP_PutOption(r, 54, 4, ctx.server.data());
  if (r.request_type != kDhcpInform) {
    DHCP_PutOptionInt(r, 51, 4, ctx.lease_time);
    // The renewal time is 85% of the lease: 300 s gives 255 s.
    DHCP_PutOptionInt(r, 58, 4, static_cast<uint32_t>(ctx.lease_time * 0.85));
  }
  // Options 66 and 67 count the terminating NUL, so an empty boot file still sends option 67 with
  // one zero byte.
  DHCP_PutOption(r, 66, static_cast<int>(ctx.address_text.size() + 1), ctx.address_text.c_str());
  DHCP_PutOption(r, 67, static_cast<int>(r.boot_file.size() + 1), r.boot_file.c_str());
  // DNS goes out only with a gateway and a dns1 whose first octet is non-zero; dns2 adds 4 more
  // bytes when its first octet is non-zero.
  if (ctx.gateway[0] != 0) {
    DHCP_PutOption(r, 3, 4, ctx.gateway.data());
    if (ctx.dns1[0] != 0) {
      uint8_t dns[8];
      std::memcpy(dns, ctx.dns1.data(), 4);
      std::memcpy(dns + 4, ctx.dns2.data(), 4);
      DHCP_PutOption(r, 6, ctx.dns2[0] != 0 ? 8 : 4, dns);
    }
  }
  if (ctx.vendor_specific) {
    // Sub-option 0xBB carries at most 32 bytes of the address text, without NUL.
    uint8_t vendor[2 + 32];
    size_t n = std::min<size_t>(ctx.address_text.size(), 32);
    vendor[0] = 0xBB;
    vendor[1] = static_cast<uint8_t>(n);
    std::memcpy(vendor + 2, ctx.address_text.data(), n);
    DHCP_PutOption(r, 43, static_cast<int>(n + 2), vendor);
  }
  DHCP_PutOption(r, 255, -1, nullptr);
}

void DHCP_AddNakOptions(const DhcpReplyContext& ctx, DhcpRequest& r) {
  DHCP_PutOptionInt(r, 53, 1, kDhcpNak);
  DHCP_PutOption(r, 54, 4, ctx.server.data());
  DHCP_PutOption(r, 255, -1, nullptr);
}

void DHCP_BuildBsdpReply(const DhcpReplyContext& ctx, DhcpRequest& r) {
  // op 2 marks a reply; yiaddr is cleared and ciaddr kept only for LIST and SELECT.
  r.packet[0] = 2;
  r.SetField32(16, 0);
  SetText(r, kSnameOffset, kSnameSize, ctx.host_name);
  if (r.bsdp_type != kBsdpList && r.bsdp_type != kBsdpSelect) r.SetField32(12, 0);
  r.SetField32(20, Ipv4Value(ctx.server));
  // SELECT gets the Apple boot file; LIST keeps the file field copied from the request.
  if (r.bsdp_type == kBsdpSelect) {
    std::string file;
    DHCP_SelectBootFile(file, r.mac_text, kArchApple, 0);
    DHCP_SetBootFile(r, file);
  }
  // The request's own options share the buffer, so they are wiped before writing.
  DHCP_ClearOptions(r);
  DHCP_PutOptionInt(r, 53, 1, r.reply_type);
  DHCP_PutOption(r, 54, 4, ctx.server.data());
  DHCP_PutOption(r, 60, 9, "AAPLBSDPC");

  uint8_t vendor[64];
  size_t n = 0;
  // Sub-option 1 holds the one-byte message type and sub-option 4 two FF bytes: 7 bytes.
  vendor[n++] = 1;
  vendor[n++] = 1;
  vendor[n++] = r.bsdp_type;
  vendor[n++] = 4;
  vendor[n++] = 2;
  vendor[n++] = 0xFF;
  vendor[n++] = 0xFF;
  // Versions above 0x0100 also get sub-option 7 (4-byte ID) and sub-option 9 (ID, name length,
  // name). With the 12-character name, sub-option 9's length is 17, and vendor totals 7 + 6 + 19 =
  // 32 bytes.
  if (r.bsdp_type == kBsdpList && r.bsdp_version > 0x0100) {
    vendor[n++] = 7;
    vendor[n++] = 4;
    std::memcpy(vendor + n, kBsdpImageId, 4);
    n += 4;
    const size_t name_length = sizeof kBsdpImageName - 1;
    vendor[n++] = 9;
    vendor[n++] = static_cast<uint8_t>(5 + name_length);
    std::memcpy(vendor + n, kBsdpImageId, 4);
    n += 4;
    vendor[n++] = static_cast<uint8_t>(name_length);
    std::memcpy(vendor + n, kBsdpImageName, name_length);
    n += name_length;
  }
  DHCP_PutOption(r, 43, static_cast<int>(n), vendor);
  DHCP_PutOption(r, 255, -1, nullptr);
  // The send length is the end of the options, END included.
  r.length = r.options_length;
}

