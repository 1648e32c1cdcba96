// The account file's bytes: the golden layout, a round trip, and what hand-edited or damaged
// files read as.
#include <gtest/gtest.h>

#include "foundation/byte_rotation.h"
#include "operator_fixture.h"
#include "operators/account_file.h"

static bool operator==(const OperatorAccount& a, const OperatorAccount& b) {
  return a.name == b.name && a.group == b.group && a.hash == b.hash && a.privileges == b.privileges;
}

namespace {

// The golden file's content (tests/operators/golden/login.pass, made with a short Python
// script: the header and records laid out by hand, byte i rotated left by (i + 1) mod 8).
const std::vector<OperatorAccount> kGoldenAccounts{
    {"Administrator", "", "$scrypt$15$AAECAwQFBgcICQoL$DA0ODxAREhMUFRYXGBkaGxwdHh8gISIj", 0x0000},
    {"Dana", "Floor", "0123abcd 4567ef01 89abcdef 01234567 89abcdef", 0x0044},
    {"Lee", "", "$scrypt$15$oKGio6Slpqeoqaqr$sLGys7S1tre4ubq7vL2+v8DBwsPExcbH", 0x0F02},
};
const OperatorSettings kGoldenSettings{true, 1, 30};

std::string Field(const std::string& text, size_t width) {
  std::string f = text.substr(0, width);
  f.resize(width, '\0');
  return f;
}

// One record as plain bytes, laid out here independently of the writer.
std::string Record(const std::string& name, uint8_t high, uint8_t low, const std::string& group = "",
                   const std::string& hash = "h") {
  return Field(name, 32) + Field(group, 30) + std::string{static_cast<char>(high), static_cast<char>(low)} +
         Field(hash, 64);
}

std::string Header(const std::string& count) { return Field(count, 5) + std::string(5, '\0'); }

TEST(AccountFileTest, WritesTheGoldenBytes) {
  EXPECT_EQ(FormatAccountFile(kGoldenSettings, kGoldenAccounts), Golden("login.pass"));
}

TEST(AccountFileTest, ReadsTheGoldenFile) {
  AccountFileContent content = ParseAccountFile(Golden("login.pass"));
  EXPECT_EQ(content.accounts, kGoldenAccounts);
  EXPECT_TRUE(content.settings.login_required);
  EXPECT_EQ(content.settings.duration_type, 1);
  EXPECT_EQ(content.settings.restriction, 30);
  EXPECT_EQ(content.header_count, 3);
  EXPECT_EQ(content.records_read, 3u);
}

TEST(AccountFileTest, EveryFieldReadsBackAsWritten) {
  const std::vector<OperatorAccount> accounts{
      {std::string(31, 'N'), std::string(29, 'G'), std::string(63, 'H'), 0x0A52},
      {"second", "grp", "$scrypt$15$salt$key", 0x0004},
  };
  const OperatorSettings settings{true, 2, 255};
  AccountFileContent content = ParseAccountFile(FormatAccountFile(settings, accounts));
  EXPECT_EQ(content.accounts, accounts);
  EXPECT_TRUE(content.settings.login_required);
  EXPECT_EQ(content.settings.duration_type, 2);
  EXPECT_EQ(content.settings.restriction, 255);
}

TEST(AccountFileTest, TheWriterCutsLongFieldsAndKeepsTheirNul) {
  const std::vector<OperatorAccount> accounts{{std::string(40, 'n'), std::string(40, 'g'), std::string(80, 'h'), 0}};
  std::string plain = UnscrambleBytes(FormatAccountFile({}, accounts));
  ASSERT_EQ(plain.size(), 10u + 128u);
  EXPECT_EQ(plain[10 + 31], '\0');
  EXPECT_EQ(plain[10 + 32 + 29], '\0');
  EXPECT_EQ(plain[10 + 64 + 63], '\0');
  AccountFileContent content = ParseAccountFile(FormatAccountFile({}, accounts));
  ASSERT_EQ(content.accounts.size(), 1u);
  EXPECT_EQ(content.accounts[0].name, std::string(31, 'n'));
  EXPECT_EQ(content.accounts[0].group, std::string(29, 'g'));
  EXPECT_EQ(content.accounts[0].hash, std::string(63, 'h'));
}

TEST(AccountFileTest, AtMostTwoHundredRecordsAreWritten) {
  std::vector<OperatorAccount> accounts;
  for (int i = 0; i < 205; ++i) accounts.push_back({"op" + std::to_string(i), "", "h", 0});
  std::string plain = UnscrambleBytes(FormatAccountFile({}, accounts));
  EXPECT_EQ(plain.size(), kAccountFileLimit);
  EXPECT_EQ(plain.substr(0, 5), std::string("200\0\0", 5));
}

TEST(AccountFileTest, DamagedAndHandEditedFilesReadWithinBounds) {
  std::string two = Record("one", 0, 4) + Record("two", 0, 0x40);
  std::string many;
  for (int i = 0; i < 201; ++i) many += Record("op" + std::to_string(i), 0, 2);
  struct Case {
    const char* what;
    std::string plain;
    size_t accounts;
  } cases[] = {
      {"empty file", "", 0},
      {"header cut short", "2\0\0", 0},
      {"last record cut short", Header("2") + Record("one", 0, 4) + Record("two", 0, 4).substr(0, 100), 1},
      {"count 9999", Header("9999") + two, 2},
      {"count -1", Header("-1") + two, 0},
      {"count abc", Header("abc") + two, 0},
      {"count above the records read", Header("3") + two, 2},
      {"count above 200", Header("250") + many, 200},
      {"duplicate names keep the first", Header("2") + Record("one", 0, 4) + Record("one", 0, 8), 1},
      {"empty name skipped", Header("2") + Record("", 0, 4) + Record("two", 0, 8), 1},
  };
  for (const Case& c : cases) {
    AccountFileContent content = ParseAccountFile(ScrambleBytes(c.plain));
    EXPECT_EQ(content.accounts.size(), c.accounts) << c.what;
  }
}

TEST(AccountFileTest, PrivilegeBytesOf0x00FFReadAsNone) {
  AccountFileContent content = ParseAccountFile(ScrambleBytes(Header("2") + Record("a", 0x00, 0xFF) +
                                                             Record("b", 0x00, 0xFE)));
  ASSERT_EQ(content.accounts.size(), 2u);
  EXPECT_EQ(content.accounts[0].privileges, 0);
  EXPECT_EQ(content.accounts[1].privileges, 0x00FE);  // the table's bits of the low byte
}

TEST(AccountFileTest, BinaryJunkReadsWithinTheFieldWidths) {
  std::string junk;
  uint32_t x = 12345;
  for (int i = 0; i < 30000; ++i) {
    x = x * 1103515245 + 12345;
    junk += static_cast<char>(x >> 16);
  }
  junk.replace(0, 10, ScrambleBytes(Header("9999")));  // a count the records do not reach
  AccountFileContent content = ParseAccountFile(junk);
  EXPECT_LE(content.accounts.size(), kOperatorLimit);
  for (const OperatorAccount& a : content.accounts) {
    EXPECT_LE(a.name.size(), kOperatorNameLimit);
    EXPECT_LE(a.group.size(), kGroupNameLimit);
    EXPECT_LE(a.hash.size(), 63u);
  }
}

}  // namespace
