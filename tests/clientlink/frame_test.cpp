// The frame header both ways, with the bytes the clients send.
#include <gtest/gtest.h>

#include "clientlink/frame.h"

namespace {

// The header is the length in lower-case hex, left-aligned and padded with spaces to six
// characters; 26 gives "1a    ". Negative lengths and lengths above 0xFFFFFF give an empty string.
TEST(FrameHeader, FormatsLowerCaseHexPaddedWithSpaces) {
  struct Case {
    int64_t length;
    std::string header;
  } cases[] = {
      {0, "0     "}, {26, "1a    "}, {4000, "fa0   "}, {10000, "2710  "}, {0xFFFFFF, "ffffff"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFrameHeader(c.length), c.header) << c.length;
  EXPECT_EQ(FormatFrameHeader(0x1000000), "");
  EXPECT_EQ(FormatFrameHeader(-1), "");
}

// Either case of hex is read, and digits may be followed by spaces or NULs. Blank, non-hex, a
// sign, gaps or trailing junk give -1.
TEST(FrameHeader, ParsesLengthsAndRefusesWhatIsNotOne) {
  struct Case {
    const char* header;
    int64_t length;
  } cases[] = {
      {"1a    ", 26},  {"0     ", 0},     {"ffffff", 0xFFFFFF}, {"FA0   ", 4000}, {"1a\0\0\0\0", 26},
      {"      ", -1},  {"zz    ", -1},    {"1a  x ", -1},       {"-1    ", -1},   {"1 2   ", -1},
      {"\0\0\0\0\0\0", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFrameHeader(c.header), c.length) << c.header;
}

TEST(FrameHeader, BuildFramePutsHeaderBeforePayload) {
  // The four-byte payload "100\0" gets the header "4     ", ten bytes in all. An empty payload is
  // the header alone.
  EXPECT_EQ(BuildFrame(std::string("100\0", 4)), std::string("4     100\0", 10));
  EXPECT_EQ(BuildFrame(""), "0     ");
}

}  // namespace
