/*
 * Checks the settings reader and INI lookup. LoadSettingsText reads only regular files within
 * kSettingsFileLimit and turns CRLF into LF. GetIniValue finds a key as a plain substring after a
 * section marker, stops at the next section, and scans the value by the destination type or an
 * explicit type code. The cases pin down what callers depend on: the first substring match wins,
 * quoted strings are trimmed of spaces and cut to capacity, and a value that does not scan leaves
 * the destination as it was.
 */
#include "foundation/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

// Settings files on the client-writable share: a FIFO or device named like one is not waited
// on or read without end, and one past the settings limit is refused like a missing file.
class LoadSettingsTextTest : public TempFolderTest {};

TEST_F(LoadSettingsTextTest, OnlyRegularFilesWithinTheLimitAreRead) {
  WriteFile("config/ok.ini", "[A]\r\nK = 1\r\n");
  WriteFile("config/huge.ini", "[A]\r\n");
  // truncate pads the file with zero bytes, so huge.ini is one byte over the limit and is refused,
  // while edge.ini is exactly at it and is read.
  ASSERT_EQ(::truncate((folder_ + "/config/huge.ini").c_str(), static_cast<off_t>(kSettingsFileLimit) + 1), 0);
  WriteFile("config/edge.ini", "[A]\r\n");
  ASSERT_EQ(::truncate((folder_ + "/config/edge.ini").c_str(), static_cast<off_t>(kSettingsFileLimit)), 0);
  // A FIFO would block a reader and /dev/zero never ends; both must give nullopt, the same as the
  // missing none.ini.
  ASSERT_EQ(::mkfifo((folder_ + "/config/pipe.ini").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (folder_ + "/config/zero.ini").c_str()), 0);
  EXPECT_EQ(LoadSettingsText("config\\ok.ini"), std::optional<std::string>("[A]\nK = 1\n"));
  // The second argument lowers the limit: ok.ini is 12 bytes, over 8, so it is refused.
  EXPECT_EQ(LoadSettingsText("config\\ok.ini", 8), std::nullopt);
  EXPECT_EQ(LoadSettingsText("config\\edge.ini"), std::optional<std::string>("[A]\n"));  // ends at its first NUL
  for (const char* name : {"config\\huge.ini", "config\\pipe.ini", "config\\zero.ini", "config\\none.ini"}) {
    EXPECT_EQ(LoadSettingsText(name), std::nullopt) << name;
  }
}

TEST(GetIniValue, ValueTypes) {
  const std::string text =
      "[S]\n"
      "STR =   \"  a b  \"\n"
      "NUM = -17\n"
      "UNUM = 4000000000\n"
      "HEX = 1fA\n"
      "HEXL = 0xFF\n"
      "DBL = 2.5\n"
      "QNUM = \"12\"\n"
      "W64A = -42\n"
      "W64B = 12abc\n"
      "W64C = 12345678901234567890123456789012\n"
      "W64D = 9007199254740993\n"
      "H64A = 0x1F\n"
      "H64B = ff\n"
      "H64C = 0X10\n"
      "H64D = 1-\n"
      "H64E = 0x1122334455667788AA\n";
  std::string s;
  EXPECT_EQ(GetIniValue(text, "[S]", "STR", s), 1);
  EXPECT_EQ(s, "a b");

  int32_t i = 0;
  EXPECT_EQ(GetIniValue(text, "[S]", "NUM", i), 1);
  EXPECT_EQ(i, -17);
  uint32_t u = 0;
  EXPECT_EQ(GetIniValue(text, "[S]", "UNUM", u), 1);
  EXPECT_EQ(u, 4000000000u);
  EXPECT_EQ(GetIniValue(text, "[S]", "HEX", u, kIniHex), 1);
  EXPECT_EQ(u, 0x1FAu);
  EXPECT_EQ(GetIniValue(text, "[S]", "HEXL", u, kIniHexL), 1);
  EXPECT_EQ(u, 0xFFu);
  double d = 0;
  EXPECT_EQ(GetIniValue(text, "[S]", "DBL", d), 1);
  EXPECT_DOUBLE_EQ(d, 2.5);

  i = 99;
  EXPECT_EQ(GetIniValue(text, "[S]", "QNUM", i), 1);
  EXPECT_EQ(i, 99) << "a quoted number does not scan and leaves the destination";

  // "12abc" and a 32-digit word give 0, 2^53 + 1 is kept exactly, and a hex word of 18 digits
  // keeps its low 16 (the leading 0x11 is dropped).
  struct Case64 {
    const char* key;
    int type;
    int64_t expected;
  } cases[] = {
      {"W64A", kIniInt64, -42},
      {"W64B", kIniInt64, 0},
      {"W64C", kIniInt64, 0},
      {"W64D", kIniInt64, 9007199254740993LL},
      {"H64A", kIniHex64, 31},
      {"H64B", kIniHex64, 255},
      {"H64C", kIniHex64, 16},
      {"H64D", kIniHex64, -16},
      {"H64E", kIniHex64, 0x22334455667788AALL},
  };
  for (const Case64& c : cases) {
    int64_t v = 7;
    EXPECT_EQ(GetIniValue(text, "[S]", c.key, v, c.type), 1) << c.key;
    EXPECT_EQ(v, c.expected) << c.key;
  }
}

// The expected value is built with the same unsigned wrap. All sixteen f's read as -1 in int64,
// and a non-hex word gives 0.
TEST(GetIniValue, WordRulesDoNotOverflow) {
  // 31 digits wrap around in unsigned arithmetic, as the 64-bit rule always did.
  uint64_t wrapped = 0;
  for (int i = 0; i < 31; ++i) wrapped = wrapped * 10 + 9;
  EXPECT_EQ(ParseIniInt64Word(std::string(31, '9')), static_cast<int64_t>(wrapped));
  EXPECT_EQ(ParseIniInt64Word(""), 0);
  EXPECT_EQ(ParseIniHex64Word("ffffffffffffffff"), -1);
  EXPECT_EQ(ParseIniHex64Word("zz"), 0);
}

// COUNT also matches inside USER_FIELD_COUNT, so whichever line comes first decides the value: 2
// in the first text, 5 in the second.
TEST(GetIniValue, SubstringKeysTakeTheFirstMatch) {
  int32_t v = 0;
  EXPECT_EQ(GetIniValue("[L]\nCOUNT = 2\nUSER_FIELD_COUNT = 5\n", "[L]", "COUNT", v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(GetIniValue("[L]\nUSER_FIELD_COUNT = 5\nCOUNT = 2\n", "[L]", "COUNT", v), 1);
  EXPECT_EQ(v, 5);
}

TEST(GetIniValue, SectionBounds) {
  const std::string text = "[A]\nX = 1\n[B]\nY = 2\n";
  int32_t v = 0;
  EXPECT_EQ(GetIniValue(text, "[A]", "Y", v), 0) << "a key of the next section is not found";
  EXPECT_EQ(GetIniValue(text, "[B]", "Y", v), 1);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(GetIniValue(text, "[C]", "X", v), 0);
  EXPECT_EQ(GetIniValue(text, "[A]", "Z", v), 0);
  EXPECT_EQ(GetIniValue(text, "B]", "Y", v), 1) << "the section is a plain substring";
  // An empty section searches from the start of the text.
  EXPECT_EQ(GetIniValue(text, "", "X", v), 1);
  EXPECT_EQ(GetIniValue("no bracket X = 1", "no", "X", v), 0);
  EXPECT_EQ(GetIniValue("[A]\nX 1\n", "[A]", "X", v), 0) << "no '=' after the key";
  v = 5;
  // An unknown type code 9 returns 0 and leaves v at 5.
  EXPECT_EQ(GetIniValue(text, "[A]", "X", v, 9), 0);
  EXPECT_EQ(v, 5);
  double d = 0;
  EXPECT_EQ(GetIniValue(text, "[A]", "X", d, kIniInt), 0) << "a type code that does not fit";
}

// An unquoted value is skipped and the next quoted text is taken, even from the following key,
// TITLE; with no quotes left the result is empty.
TEST(GetIniValue, UnquotedStringsTakeTheNextQuotedText) {
  std::string s = "unchanged";
  EXPECT_EQ(GetIniValue("[A]\nNAME = abc\nTITLE = \"xyz\"\n", "[A]", "NAME", s), 1);
  EXPECT_EQ(s, "xyz");
  EXPECT_EQ(GetIniValue("[A]\nNAME = abc\nTITLE = xyz\n", "[A]", "NAME", s), 1);
  EXPECT_EQ(s, "");
  EXPECT_EQ(GetIniValue("[A]\nNAME = \"\tx\t\"\n", "[A]", "NAME", s), 1);
  EXPECT_EQ(s, "\tx\t") << "only spaces are trimmed";
}

// The default cut is kIniStringCapacity; an explicit capacity of 3 turns "abcdef" into "abc".
TEST(GetIniValue, StringsAreCutToTheirCapacity) {
  std::string s;
  EXPECT_EQ(GetIniValue("[A]\nK = \"" + std::string(400, 'x') + "\"\n", "[A]", "K", s), 1);
  EXPECT_EQ(s.size(), kIniStringCapacity);
  EXPECT_EQ(GetIniValue("[A]\nK = \"abcdef\"\n", "[A]", "K", s, 3), 1);
  EXPECT_EQ(s, "abc");
}

// The lookup ignores section markers, so RAM_MB under [X] and CPU_NAME before any section are both
// found.
TEST(GetIniValueAnywhere, FirstOccurrenceInTheWholeText) {
  std::string s;
  int32_t v = 0;
  const std::string text = "CPU_NAME = \"i7\"\n[X]\nRAM_MB = 8192\n";
  EXPECT_EQ(GetIniValueAnywhere(text, "RAM_MB", v), 1);
  EXPECT_EQ(v, 8192);
  EXPECT_EQ(GetIniValueAnywhere(text, "CPU_NAME", s), 1);
  EXPECT_EQ(s, "i7");
  EXPECT_EQ(GetIniValueAnywhere(text, "GPU", s), 0);
}

// Double quotes become single quotes, and CR, LF and tab become spaces, so a value can never start
// a new line such as "[B]".
TEST(IniSafeString, QuotesAndLineEndsCannotBreakTheFile) {
  EXPECT_EQ(IniSafeString("17\" LCD"), "17' LCD");
  EXPECT_EQ(IniSafeString("a\r\n[B]\tc"), "a  [B] c");
}

}  // namespace
