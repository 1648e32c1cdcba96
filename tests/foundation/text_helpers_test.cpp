/*
 * Tests the text helpers against fixed tables of inputs and expected outputs. CopyCleanText is run
 * under many mode words and destination sizes, both in its string form and in its fixed-char-field
 * form. TrimmedText, SetCase and ToBackslashes are checked on short inputs. GetDateTimeText is
 * checked under UTC with a fixed clock swapped in through SetDateClock and then removed.
 */
#include "foundation/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/clock.h"

namespace {

// One table row: the mode word passed as CopyCleanText's third argument, the source text, the
// destination size counting its terminator, and the exact expected result.
struct CleanCase {
  unsigned mode;
  std::string source;
  size_t size;
  std::string expected;
};

// The last rows show the size rule: a size of 4 keeps 3 characters ("abcdef" gives "abc"), and
// sizes 1 and 0 both give an empty result.
TEST(CopyCleanText, ModesTable) {
  const CleanCase cases[] = {
      {513, "  My PC #2", 64, "My_PC_#2"},                          // file-name part: spaces rejected
      {0x2800, "  NIST 800-88 Purge\n", 64, "NIST_800_88_Purge"},   // trimmed letters and digits
      {4097, "a<b>&c", 64, "a_b__c"},                               // XML filter
      {4098, "q?a&b<c>", 64, "q_a_b<c>"},                           // query filter
      {0, "__a_b", 64, "a_b"},                                      // plain: '_' rejected, leading dropped
      {0x040, "__a_b", 64, "__a_b"},                                // plain with '-' '_' kept
      {0, "a\x07" "b\xC3\xA9", 64, "a_b__"},                        // control and high bytes rejected
      {3072, "a\x07" "b\xC3\xA9 _", 64, "a\x07" "b\xC3\xA9 _"},     // verbatim
      {0x4C00, "line1\r\nline2", 64, "line1"},                      // verbatim to the line end
      {0x4000, "\nabc", 64, ""},                                    // line end first: empty
      {0x8000, "a\tb", 64, "a"},                                    // stop at tab
      {0x8000, "\tb", 64, ""},
      {0x3000, " A/B?C*[x]  ", 64, "A/B_C__x"},                     // trimmed file-name filter
      {0x1000, "(x){y}~`'\"!,.:;|\\-_ +&@#%", 64, "(x){y}~`'\"!,.:;|\\-_ _____"},
      {0x400, "0x1F-zz", 64, "0x1F___"},                            // hexadecimal
      {0x400 | 0x004, "x.A.g", 64, "x.A._"},                        // hexadecimal with a class
      {0x210, "a*b@c+d?e", 64, "a_b_c_d?e"},                        // reject mode: 0x010 is * @ +
      {0x204, "a!b,c.d", 64, "a_b_c_d"},
      {0x2841, " A b-c_d! ", 64, "A b-c_d"},                        // trimmed, spaces and dashes kept
      {0x6C00, "  value  _\r\nmore", 64, "value"},                  // the JSON reader's mode
      {0x6000, " a b \t\r\n", 64, "a b"},                           // trailing line ends ignored
      {0, "abcdef", 4, "abc"},                                      // size - 1 characters
      {0, "abcdef", 1, ""},
      {0, "abcdef", 0, ""},
      {0x2000, "ab  cd", 4, "ab"},                                  // cut, then trailing spaces removed
  };
  for (const CleanCase& c : cases) {
    // The failure message prints the mode in hex and the source, so a failing row can be found in
    // the table.
    EXPECT_EQ(CopyCleanText(c.source, c.size, c.mode), c.expected)
        << "mode 0x" << std::hex << c.mode << " on \"" << c.source << "\"";
  }
}

// The field has no terminator at first, and "abcd" shows its last byte being overwritten with one.
// A null source or a size of 0 leaves the field as it was and returns it. A null destination
// returns null.
TEST(CopyCleanText, FixedFieldIsAlwaysTerminatedAndNullSafe) {
  char field[5];
  std::memset(field, 'z', sizeof field);
  EXPECT_STREQ(CopyCleanText(field, "abcdefgh", sizeof field, 0), "abcd");
  char untouched[4] = "old";
  EXPECT_STREQ(CopyCleanText(untouched, nullptr, sizeof untouched, 0), "old");
  EXPECT_STREQ(CopyCleanText(untouched, "new", 0, 0), "old");
  EXPECT_EQ(CopyCleanText(nullptr, "x", 4, 0), nullptr);
}

// By these rows, quotes, dots, semicolons, '!' and control or high bytes are stripped from both
// ends, while brackets, a leading '#' and '_' stay.
TEST(TrimText, EndsTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"..report.pdf..", "report.pdf"},
      {"!!!", ""},
      {" \"#tag\"; ", "#tag"},
      {"(x)", "(x)"},
      {"\t\x01name\xff", "name"},
      {"=@^`|~$&',;a b;", "a b"},
      {"_a_", "_a_"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimmedText(in), out) << in;
}

// Kind 0 lowers every letter, 1 raises every letter, and 2 raises the first letter and lowers the
// rest. Digits and spaces pass through, and an empty text stays empty.
TEST(SetCase, Kinds) {
  const std::tuple<int, std::string, std::string> cases[] = {
      {0, "MiXeD 1", "mixed 1"}, {1, "MiXeD 1", "MIXED 1"}, {2, "mIXED case", "Mixed case"}, {2, "", ""}};
  for (const auto& [kind, in, out] : cases) {
    std::string text = in;
    SetCase(text, kind);
    EXPECT_EQ(text, out);
  }
}

TEST(TextHelpers, BackslashesAndDateTime) {
  std::string path = "a/b\\c/";
  // Every '/' is turned into '\', including a trailing one.
  ToBackslashes(path);
  EXPECT_EQ(path, "a\\b\\c\\");

  ::setenv("TZ", "UTC", 1);
  tzset();
  SetDateClock([] { return std::time_t{1741856705}; });  // 03/13/2025 09:05:05 UTC
  std::string time_text, date_text;
  GetDateTimeText(time_text, date_text);
  // The default clock is restored before the checks, so later tests read real time.
  SetDateClock(nullptr);
  // The expected results show a 24-hour HH:MM:SS time and an MM/DD/YYYY date.
  EXPECT_EQ(time_text, "09:05:05");
  EXPECT_EQ(date_text, "03/13/2025");
}

}  // namespace
