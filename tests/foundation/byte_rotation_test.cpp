#include "foundation/byte_rotation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Byte i turns left by (i + 1) mod 8: one set bit walks up and comes back unturned at i = 7.
TEST(ByteRotation, ScramblesByTheFixedTable) {
  struct Case {
    std::string plain, stored;
  } cases[] = {
      {Bytes({0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}),
       Bytes({0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x01, 0x02})},
      {Bytes({0x81, 0x41, 0xF0, 0x00, 0xFF, 0xA5, 0x3C, 0x7E, 0x80}),
       Bytes({0x03, 0x05, 0x87, 0x00, 0xFF, 0x69, 0x1E, 0x7E, 0x01})},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrambleBytes(c.plain), c.stored);
    EXPECT_EQ(UnscrambleBytes(c.stored), c.plain);
  }
}

TEST(ByteRotation, EveryByteValueAtEveryTurnComesBack) {
  std::string plain;
  for (int round = 0; round < 8; ++round) {
    for (int v = 0; v < 256; ++v) plain.push_back(static_cast<char>(v));
    plain.push_back('x');  // shifts the turn each byte value meets next round
  }
  std::string stored = ScrambleBytes(plain);
  EXPECT_NE(stored, plain);
  EXPECT_EQ(UnscrambleBytes(stored), plain);
}

}  // namespace
