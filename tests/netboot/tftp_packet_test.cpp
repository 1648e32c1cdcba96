/*
 * Checks the TFTP packet functions on hand-built bytes. It covers parsing requests within their
 * length, and negotiating block size and window from a client's options and the server's window
 * setting. It also covers building OACK, ERROR, ACK and DATA headers and reading replies.
 */
#include "netboot/tftp_packet.h"

#include <gtest/gtest.h>

namespace {

// Two big-endian opcode bytes, then every field followed by a NUL.
std::string Bytes(std::initializer_list<std::string> fields, uint16_t opcode = kTftpRrq) {
  std::string out = {static_cast<char>(opcode >> 8), static_cast<char>(opcode & 0xff)};
  for (const std::string& f : fields) out += f + std::string(1, '\0');
  return out;
}

TftpRequest Parse(const std::string& bytes) {
  return TftpParseRequest(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(TftpPacket, RequestsParseWithinTheirLength) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string file, mode, error;
    size_t options;
  };
  // An option name with no value, or a value with no closing NUL, is dropped rather than failing
  // the request. A missing or unterminated file name or mode is an error, and the mode is
  // lower-cased.
  const Case cases[] = {
      {"plain", Bytes({"TFTP\\x64\\pxeboot.n12", "octet"}), "TFTP\\x64\\pxeboot.n12", "octet", "", 0},
      {"mode lower-cased", Bytes({"a", "NetASCII"}), "a", "netascii", "", 0},
      {"options", Bytes({"/x", "octet", "TSIZE", "0", "blksize", "1456"}), "/x", "octet", "", 2},
      {"dangling option name ignored", Bytes({"x", "octet", "tsize"}), "x", "octet", "", 0},
      {"unterminated option value ignored", Bytes({"x", "octet", "tsize"}) + "12", "x", "octet", "", 0},
      {"no file name", std::string("\0\1", 2), "", "", "Filename missing", 0},
      {"unterminated file name", std::string("\0\1abc", 5), "", "", "Malformed request", 0},
      {"no mode", Bytes({"x"}), "x", "", "Mode missing", 0},
      {"unterminated mode", Bytes({"x"}) + "oct", "x", "", "Malformed request", 0},
      {"one byte", std::string("\0", 1), "", "", "Malformed request", 0},
  };
  for (const Case& c : cases) {
    TftpRequest r = Parse(c.bytes);
    EXPECT_EQ(r.error, c.error) << c.what;
    // Parsed fields are compared only when no error is expected.
    if (c.error.empty()) {
      EXPECT_EQ(r.opcode, kTftpRrq) << c.what;
      EXPECT_EQ(r.file, c.file) << c.what;
      EXPECT_EQ(r.mode, c.mode) << c.what;
      EXPECT_EQ(r.options.size(), c.options) << c.what;
    }
  }
  // Option names are lower-cased too.
  TftpRequest r = Parse(Bytes({"x", "octet", "TSize", "0"}));
  ASSERT_EQ(r.options.size(), 1u);
  EXPECT_EQ(r.options[0].name, "tsize");
}

TEST(TftpPacket, NegotiationFollowsTheClientAndTheWindowSetting) {
  struct Case {
    const char* what;
    std::vector<TftpOption> options;
    int setting;
    int block, window;
    bool empty;
  };
  // A non-zero setting replaces the client's window unless the client asked for 1; a setting of 0
  // keeps the client's. Bad values fall back to 512 and 1, and a block size over 65464 is lowered
  // to it. The window is capped at 64 blocks and at 1 MiB of data: 16 x 65464 = 1,047,424 fits,
  // but 17 would not. Empty means there is nothing to acknowledge.
  const Case cases[] = {
      {"no options", {}, 8, 512, 1, true},
      {"blksize and window, setting wins", {{"blksize", "1456"}, {"windowsize", "4"}}, 8, 1456, 8, false},
      {"window 1 stays 1", {{"windowsize", "1"}}, 8, 512, 1, false},
      {"setting 0 takes the client's window", {{"windowsize", "16"}}, 0, 512, 16, false},
      {"unreadable blksize", {{"blksize", "lots"}}, 0, 512, 1, false},
      {"blksize below 8", {{"blksize", "4"}}, 0, 512, 1, false},
      {"blksize above the maximum", {{"blksize", "99999"}}, 0, 65464, 1, false},
      {"unreadable window", {{"windowsize", "-3"}}, 8, 512, 1, false},
      {"huge window is cut to 64 blocks", {{"windowsize", "65535"}}, 0, 512, 64, false},
      {"huge window of huge blocks is cut to 1 MiB", {{"blksize", "65464"}, {"windowsize", "500"}}, 0, 65464, 16, false},
      {"unknown option only", {{"multicast", ""}}, 0, 512, 1, true},
      {"timeout only when first", {{"tsize", "0"}, {"timeout", "9"}}, 0, 512, 1, false},
  };
  for (const Case& c : cases) {
    TftpNegotiated n = TftpNegotiate(c.options, c.setting);
    EXPECT_EQ(n.block_size, c.block) << c.what;
    EXPECT_EQ(n.window, c.window) << c.what;
    EXPECT_EQ(n.Empty(), c.empty) << c.what;
  }
  // timeout counts only when it is the first option.
  EXPECT_FALSE(TftpNegotiate({{"tsize", "0"}, {"timeout", "9"}}, 0).timeout);
  EXPECT_TRUE(TftpNegotiate({{"timeout", "9"}, {"tsize", "0"}}, 0).timeout);
}

TEST(TftpPacket, OackListsOptionsInFixedOrderWithTheFileSize) {
  TftpNegotiated n = TftpNegotiate({{"timeout", "5"}, {"windowsize", "4"}, {"blksize", "1456"}, {"tsize", "0"}}, 8);
  // Options come out as tsize, blksize, windowsize, timeout whatever the client's order. The
  // window is the setting's 8, the timeout answered is 3, and the size is written in decimal even
  // past 32 bits.
  std::string expected = std::string("\0\6", 2) + "tsize" + '\0' + "5000000000" + '\0' + "blksize" + '\0' + "1456" +
                         '\0' + "windowsize" + '\0' + "8" + '\0' + "timeout" + '\0' + "3" + '\0';
  EXPECT_EQ(TftpBuildOack(n, 5000000000ull), expected);
}

TEST(TftpPacket, ErrorsAcksAndReplies) {
  EXPECT_EQ(TftpBuildError(2, "TFTP Uploads not supported"),
            std::string("\0\5\0\2", 4) + "TFTP Uploads not supported" + '\0');
  // A 600-byte text is cut so the packet is 512 bytes: 4 of header, 507 of text and 1 NUL.
  EXPECT_EQ(TftpBuildError(0, std::string(600, 'x')).size(), 4u + 507u + 1u);
  EXPECT_EQ(TftpBuildAck(0x1234), std::string("\0\4\x12\x34", 4));
  uint8_t header[4];
  TftpPutDataHeader(header, 65535);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 4), std::string("\0\3\xff\xff", 4));

  std::string error = std::string("\0\5\0\1", 4) + "gone";  // message without its NUL
  // A reply is accepted without the message's closing NUL, but 3 bytes are too short to be one.
  TftpReply reply = TftpParseReply(reinterpret_cast<const uint8_t*>(error.data()), error.size());
  EXPECT_TRUE(reply.valid);
  EXPECT_EQ(reply.opcode, kTftpError);
  EXPECT_EQ(reply.field, 1);
  EXPECT_EQ(reply.message, "gone");
  EXPECT_FALSE(TftpParseReply(reinterpret_cast<const uint8_t*>("\0\4\0"), 3).valid);
}

}  // namespace
