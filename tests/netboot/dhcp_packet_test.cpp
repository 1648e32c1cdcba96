// Parsing datagrams and building replies, as tables of cases over real and made bytes.
#include <gtest/gtest.h>

#include "netboot/captures.h"
#include "netboot/dhcp_packet.h"
#include "netboot/dhcp_test_support.h"

namespace {

// The same MAC as in both captures, so mac() and mac_text can be checked against it.
const MacAddress kMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};

// Both real discovers must parse with architecture 0 and a stored length of 300. Only the udhcpc
// capture is then checked for its vendor class.
TEST(DhcpParse, RealClientCaptures) {
  for (const char* capture : {captures::kUdhcpcDiscover, captures::kDhclientDiscover}) {
    Bytes b = FromHex(capture);
    DhcpRequest r;
    ASSERT_EQ(DHCP_ParseDatagram(b.data(), b.size(), r), 1);
    EXPECT_EQ(r.request_type, kDhcpDiscover);
    EXPECT_EQ(r.mac_text, "52:54:00:12:34:56");
    EXPECT_EQ(r.mac(), kMac);
    EXPECT_EQ(r.architecture, 0);
    EXPECT_EQ(r.length, 300);
  }
  Bytes b = FromHex(captures::kUdhcpcDiscover);
  DhcpRequest r;
  DHCP_ParseDatagram(b.data(), b.size(), r);
  EXPECT_EQ(r.vendor_class, "udhcp 1.35.0");
}

// A row with result 0 is only checked for rejection, and its type and architecture are not looked
// at.
struct ParseCase {
  const char* name;
  Bytes bytes;
  int result;
  int type;
  int architecture;
};

// Byte 0 is the BOOTP op field, and the value 2 makes the datagram a reply.
Bytes WithOp(Bytes b, uint8_t op) {
  b[0] = op;
  return b;
}

Bytes Truncated(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

TEST(DhcpParse, TableOfRequests) {
  const std::string long_class(200, 'x');
  // Option 93 needs two bytes: {0, 7} gives architecture 7, while the one-byte {9} is ignored and
  // leaves 0. The MacBook vendor class gives 254. The 236-byte header alone parses as plain BOOTP.
  // A datagram cut in the middle of option 60 still parses, and its message type is still read as
  // a discover.
  const ParseCase cases[] = {
      {"discover with EFI x64", MakeRequest(1, kMac, {{93, {0, 7}}}), 1, kDhcpDiscover, 7},
      {"request with arm64", MakeRequest(3, kMac, {{93, {0, 11}}}), 1, kDhcpRequest, 11},
      {"plain BOOTP has no type", MakeRequest(-1, kMac), 1, kDhcpBootp, 0},
      {"a reply is dropped", WithOp(MakeRequest(1, kMac), 2), 0, 0, 0},
      {"nothing received", Bytes{}, 0, 0, 0},
      {"option 93 of one byte is skipped", MakeRequest(1, kMac, {{93, {9}}}), 1, kDhcpDiscover, 0},
      {"MacBook1,1 vendor class", MakeRequest(1, kMac, {{60, Bytes({'M', 'a', 'c', 'B', 'o', 'o', 'k', '1', ',', '1'})}}),
       1, kDhcpDiscover, 254},
      {"header only", Truncated(MakeRequest(1, kMac), 236), 1, kDhcpBootp, 0},
      {"option cut by the datagram end", Truncated(MakeRequest(1, kMac, {{60, Bytes(long_class.begin(), long_class.end())}}), 250),
       1, kDhcpDiscover, 0},
  };
  for (const ParseCase& c : cases) {
    DhcpRequest r;
    EXPECT_EQ(DHCP_ParseDatagram(c.bytes.data(), c.bytes.size(), r), c.result) << c.name;
    if (c.result == 0) continue;
    EXPECT_EQ(r.request_type, c.type) << c.name;
    EXPECT_EQ(r.architecture, c.architecture) << c.name;
  }
}

TEST(DhcpParse, LongFieldsAreBounded) {
  Bytes b = MakeRequest(1, kMac);
  // With hlen 255, only the 16 chaddr bytes are used: 16 pairs of hex digits joined by 15 colons
  // make 47 characters.
  b[2] = 255;  // hlen far beyond chaddr
  DhcpRequest r;
  ASSERT_EQ(DHCP_ParseDatagram(b.data(), b.size(), r), 1);
  EXPECT_EQ(r.mac_text.size(), 16u * 3 - 1);  // 16 bytes of chaddr at most

  const std::string long_class(200, 'v');
  b = MakeRequest(1, kMac, {{60, Bytes(long_class.begin(), long_class.end())}});
  ASSERT_EQ(DHCP_ParseDatagram(b.data(), b.size(), r), 1);
  // The 200-byte vendor class is kept to its first 63 characters.
  EXPECT_EQ(r.vendor_class, std::string(63, 'v'));

  Bytes huge(3000, 0);
  huge[0] = 1;
  // The stored length is capped, so a 3000-byte datagram of zeros with op 1 records 1024.
  ASSERT_EQ(DHCP_ParseDatagram(huge.data(), huge.size(), r), 1);
  EXPECT_EQ(r.length, 1024);
}

// The vendor bytes are sub-options of option 43 (code, length, value). {1,1,1, 2,2,1,1} gives type
// 1 (list) and version 0x0101. In the second row, the two-byte sub-option 5 gives the reply port
// 0x0244 and leaves the type alone. A sub-option 2 claiming 9 bytes with only 1 present leaves the
// version at 0.
TEST(DhcpParse, BsdpSubOptions) {
  struct Case {
    const char* name;
    Bytes vendor;
    int bsdp_type;
    int version;
    int reply_port;
  } cases[] = {
      {"list, version 1.1", {1, 1, 1, 2, 2, 1, 1}, kBsdpList, 0x0101, 0},
      // The reply port after the type must not become the type.
      {"list with reply port", {1, 1, 1, 5, 2, 0x02, 0x44, 2, 2, 1, 0}, kBsdpList, 0x0100, 0x0244},
      {"select", {1, 1, 2, 2, 2, 1, 1}, kBsdpSelect, 0x0101, 0},
      {"sub-option longer than option 43", {1, 1, 1, 2, 9, 1}, kBsdpList, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes b = MakeBsdpInform(kMac, c.vendor);
    DhcpRequest r;
    ASSERT_EQ(DHCP_ParseDatagram(b.data(), b.size(), r), 1) << c.name;
    EXPECT_EQ(r.architecture, kArchApple) << c.name;
    EXPECT_EQ(r.reply_type, kDhcpAck) << c.name;
    EXPECT_EQ(r.bsdp_type, c.bsdp_type) << c.name;
    EXPECT_EQ(r.bsdp_version, c.version) << c.name;
    EXPECT_EQ(r.bsdp_reply_port, c.reply_port) << c.name;
  }
}

// Both the file and the label must match, and the call returns 1 even when the file is empty, as
// for 254. With architecture 0, selector 0 gives x86 pxeboot, 1 gives x64, 100 and 101 give the
// EFI files, and 2 and 99 give x64 pxeboot with the label "Legacy:x86". Unknown architectures are
// labelled in hex: 16 becomes "Arch_10" and 254 becomes "Arch_FE".
TEST(DhcpBootFile, ChoiceByArchitectureAndSelector) {
  struct Case {
    int architecture;
    int selector;
    const char* file;
    const char* label;
  } cases[] = {
      {6, 1, "TFTP\\x86\\bootia32.efi", "EFI_x86"},
      {7, 1, "TFTP\\x64\\bootx64.efi", "EFI_bc"},
      {9, 101, "TFTP\\x64\\bootx64.efi", "EFI_x64"},
      {11, 0, "TFTP\\arm64\\EFI\\Boot\\bootaa64.efi", "EFI_ARM64"},
      {254, 1, "", "Arch_FE"},
      {255, 1, "TFTP\\x64\\http_ipxe.efi", "Apple"},
      {0, 0, "TFTP\\x86\\pxeboot.n12", "Legacy:x86"},
      {0, 1, "TFTP\\x64\\pxeboot.n12", "Legacy:x64"},
      {0, 101, "TFTP\\x64\\bootx64.efi", "Leg:EFI_x64"},
      {0, 100, "TFTP\\x86\\bootia32.efi", "Leg:EFI_x86"},
      {0, 2, "TFTP\\x64\\pxeboot.n12", "Legacy:x86"},
      {0, 99, "TFTP\\x64\\pxeboot.n12", "Legacy:x86"},
      {16, 1, "TFTP\\x64\\pxeboot.n12", "Arch_10"},
  };
  for (const Case& c : cases) {
    std::string file;
    EXPECT_EQ(DHCP_SelectBootFile(file, "", c.architecture, c.selector), 1);
    EXPECT_EQ(file, c.file) << c.architecture << "/" << c.selector;
    EXPECT_EQ(DHCP_ArchitectureLabel(c.architecture, c.selector), c.label) << c.architecture << "/" << c.selector;
  }
}

// The server's address is given both as bytes and as text, since option 66 and the siaddr field
// are checked against it.
DhcpReplyContext Context() {
  DhcpReplyContext ctx;
  ctx.server = {10, 100, 1, 2};
  ctx.address_text = "10.100.1.2";
  ctx.host_name = "benchhost";
  return ctx;
}

// Keeps the order of the options, so the tests check their order as well as which codes are
// present.
std::vector<int> Codes(const std::vector<std::pair<int, Bytes>>& options) {
  std::vector<int> codes;
  for (const auto& o : options) codes.push_back(o.first);
  return codes;
}

TEST(DhcpReplyOptions, OrderAndContents) {
  struct Case {
    const char* name;
    int request_type;
    int subnet_size;
    bool gateway;
    bool vendor;
    std::vector<int> codes;
  } cases[] = {
      {"offer", kDhcpDiscover, 255, false, false, {53, 1, 54, 51, 58, 66, 67, 255}},
      {"with gateway", kDhcpRequest, 255, true, false, {53, 1, 54, 51, 58, 66, 67, 3, 6, 255}},
      {"vendor option", kDhcpRequest, 300, false, true, {53, 1, 54, 51, 58, 66, 67, 43, 255}},
      {"inform has no lease", kDhcpInform, 255, false, false, {53, 1, 54, 66, 67, 255}},
  };
  for (const Case& c : cases) {
    DhcpReplyContext ctx = Context();
    ctx.subnet_size = c.subnet_size;
    if (c.gateway) {
      ctx.gateway = {10, 100, 0, 1};
      ctx.dns1 = {8, 8, 8, 8};
      ctx.dns2 = {8, 8, 4, 4};
    }
    ctx.vendor_specific = c.vendor;
    DhcpRequest r;
    Bytes b = MakeRequest(c.request_type, kMac);
    DHCP_ParseDatagram(b.data(), b.size(), r);
    // Clears the options carried over from the parsed request before the reply's options are
    // added.
    DHCP_ClearOptions(r);
    r.reply_type = kDhcpAck;
    DHCP_SetBootFile(r, "TFTP\\x64\\bootx64.efi");
    DHCP_AddOptions(ctx, r, false);
    auto options = ReplyOptions(r.packet.data(), static_cast<size_t>(r.options_length));
    EXPECT_EQ(Codes(options), c.codes) << c.name;
    Bytes data;
    ASSERT_TRUE(FindOption(options, 1, &data));
    EXPECT_EQ(data, (c.subnet_size > 255 ? Bytes{255, 255, 0, 0} : Bytes{255, 255, 255, 0})) << c.name;
    if (FindOption(options, 51, &data)) {
      EXPECT_EQ(data, (Bytes{0, 0, 1, 44})) << c.name;
    }
    if (FindOption(options, 58, &data)) {
      EXPECT_EQ(data, (Bytes{0, 0, 0, 255})) << c.name;
    }
    ASSERT_TRUE(FindOption(options, 66, &data));
    EXPECT_EQ(data, Bytes({'1', '0', '.', '1', '0', '0', '.', '1', '.', '2', 0}));
    ASSERT_TRUE(FindOption(options, 67, &data));
    EXPECT_EQ(std::string(data.begin(), data.end()), std::string("TFTP\\x64\\bootx64.efi") + '\0');
    if (FindOption(options, 6, &data)) {
      EXPECT_EQ(data, (Bytes{8, 8, 8, 8, 8, 8, 4, 4}));
    }
    if (FindOption(options, 43, &data)) {
      EXPECT_EQ(data, FromHex("bb0a31302e3130302e312e32"));
    }
    // Offset 44 is the sname field and offset 20 is siaddr. Both must carry this server whatever
    // the case.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.packet.data() + 44)), "benchhost");
    EXPECT_EQ(r.Field32(20), Addr("10.100.1.2"));
  }
}

// With the PXE block set, option 67 shrinks to a single NUL and the file field at offset 108
// starts with 0, even though a boot file was set just before.
TEST(DhcpReplyOptions, PxeBlockLeavesOnlyANul) {
  DhcpRequest r;
  Bytes b = MakeRequest(kDhcpRequest, kMac);
  DHCP_ParseDatagram(b.data(), b.size(), r);
  DHCP_ClearOptions(r);
  DHCP_SetBootFile(r, "TFTP\\x64\\bootx64.efi");
  DHCP_AddOptions(Context(), r, true);
  Bytes data;
  ASSERT_TRUE(FindOption(ReplyOptions(r.packet.data(), static_cast<size_t>(r.options_length)), 67, &data));
  EXPECT_EQ(data, Bytes{0});
  EXPECT_EQ(r.packet[108], 0);
}

// A NAK keeps only the message type, the server identifier and the end marker, and its type byte
// is kDhcpNak.
TEST(DhcpReplyOptions, NakCarriesTypeAndServerOnly) {
  DhcpRequest r;
  Bytes b = MakeRequest(kDhcpRequest, kMac);
  DHCP_ParseDatagram(b.data(), b.size(), r);
  DHCP_ClearOptions(r);
  DHCP_AddNakOptions(Context(), r);
  auto options = ReplyOptions(r.packet.data(), static_cast<size_t>(r.options_length));
  EXPECT_EQ(Codes(options), (std::vector<int>{53, 54, 255}));
  EXPECT_EQ(options[0].second, Bytes{kDhcpNak});
}

// A BSDP reply carries options 53, 54, 60, 43 and 255, never option 67. The boot file appears only
// in the file field at 108, and only for SELECT. The reply to a 1.1 list is longer than the reply
// to 1.0. The reply has op 2, keeps ciaddr and leaves yiaddr at 0.
TEST(BsdpReply, ListAndSelect) {
  struct Case {
    const char* name;
    Bytes vendor;
    Bytes reply_vendor;
    const char* file;
  } cases[] = {
      {"list 1.1 names the image", {1, 1, 1, 2, 2, 1, 1},
       FromHex("010101" "0402ffff" "070401001001" "091101001001" "0c" "5a50582048657861776970" "65"),
       ""},
      {"list 1.0 does not", {1, 1, 1, 2, 2, 1, 0}, FromHex("010101" "0402ffff"), ""},
      {"select", {1, 1, 2, 2, 2, 1, 1}, FromHex("010102" "0402ffff"), "TFTP\\x64\\http_ipxe.efi"},
  };
  for (const Case& c : cases) {
    Bytes b = MakeBsdpInform(kMac, c.vendor);
    DhcpRequest r;
    ASSERT_EQ(DHCP_ParseDatagram(b.data(), b.size(), r), 1);
    DHCP_BuildBsdpReply(Context(), r);
    // Measured with r.length, the whole reply length, where the other reply tests use
    // options_length.
    auto options = ReplyOptions(r.packet.data(), static_cast<size_t>(r.length));
    EXPECT_EQ(Codes(options), (std::vector<int>{53, 54, 60, 43, 255})) << c.name;
    Bytes data;
    FindOption(options, 43, &data);
    EXPECT_EQ(data, c.reply_vendor) << c.name;
    EXPECT_FALSE(FindOption(options, 67)) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.packet.data() + 108)), c.file) << c.name;
    EXPECT_EQ(r.packet[0], 2);
    EXPECT_EQ(r.Field32(12), Addr("10.100.1.50")) << c.name;  // kept for LIST and SELECT
    EXPECT_EQ(r.yiaddr(), 0u);
  }
}

}  // namespace
