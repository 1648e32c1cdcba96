/*
 * Tests ExpandTemplate, which replaces <NAME> placeholders in a path with date parts, record
 * fields from a TemplateContext, file contents, environment variables and server settings. Record
 * is a map-backed TemplateContext keyed by field and number, and it returns empty text for
 * anything unset. Dates come from the date clock as captured by SetTemplateDate, which also takes
 * offsets. The fixture therefore always sets the clock and reloads the template date together. TZ
 * is pinned so that local dates do not depend on the host.
 */
#include "foundation/path_template.h"

#include <cstdlib>
#include <map>

#include "foundation/server_settings.h"
#include "platform/clock.h"
#include "support/local_date.h"
#include "support/temp_folder.h"

namespace {

class Record : public TemplateContext {
 public:
  std::map<std::pair<TemplateField, int>, std::string> values;
  std::string Value(TemplateField field, int number) const override {
    auto it = values.find({field, number});
    return it == values.end() ? std::string() : it->second;
  }
};

class PathTemplateTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ::setenv("TZ", "Europe/Berlin", 1);
    tzset();
    SetDate(2025, 3, 14);
  }
  void TearDown() override {
    SetDateClock(nullptr);
    TempFolderTest::TearDown();
  }
  void SetDate(int year, int month, int day) {
    std::time_t t = LocalDate(year, month, day, 10);
    SetDateClock([t] { return t; });
    SetTemplateDate(0, 0);
  }
};

TEST_F(PathTemplateTest, DatePlaceholders) {
  // A plain path has its slashes turned into backslashes, while a URL keeps its forward slashes.
  EXPECT_EQ(ExpandTemplate("logs/<YEAR>/<MONTH_STR>"), "logs\\2025\\March");
  EXPECT_EQ(ExpandTemplate("http://host/logs/<YEAR>/<MONTH_STR>"), "http://host/logs/2025/March");
  // YEARMON joins the year and the unpadded month with an underscore, unlike the zero-padded
  // MONTH.
  EXPECT_EQ(ExpandTemplate("<MONTH>-<DAY> <MONTH_SSTR> <MONTH_STR_PREV> <YEARMON> <YEARMON_PREV>"),
            "03-14 Mar February 2025_3 2025_2");

  Record record;
  record.values[{TemplateField::kDocId, 0}] = "0042";
  SetDate(2026, 1, 20);
  // Across a year boundary the previous-month placeholders roll back to December of the year
  // before.
  EXPECT_EQ(ExpandTemplate("<YEARMON>_<DOCID>", &record), "2026_1_0042");
  EXPECT_EQ(ExpandTemplate("<YEARMON_PREV> <MONTH_STR_PREV>"), "2025_12 December");
  EXPECT_EQ(ExpandTemplate("<YEAR_PREV> <YEAR>"), "2025 2026");

  // The previous month is the month before, whatever the day.
  SetDate(2025, 3, 31);
  EXPECT_EQ(ExpandTemplate("<YEARMON_PREV> <MONTH_STR_PREV>"), "2025_2 February");
}

TEST_F(PathTemplateTest, OffsetsCarryAndTheDateStaysUntilTheNextLoad) {
  std::time_t loaded = LocalDate(2025, 12, 31, 10);
  SetDateClock([loaded] { return loaded; });
  // The first argument adds months and the second adds days. Here one day past 31 December moves
  // into January of the next year.
  SetTemplateDate(0, 1);
  EXPECT_EQ(ExpandTemplate("<YEAR>-<MONTH>-<DAY>"), "2026-01-01");
  SetTemplateDate(2, 0);  // 31 February carries into March
  // Two months after 31 December gives 31 February 2026, which lands on 3 March because that
  // February has 28 days.
  EXPECT_EQ(ExpandTemplate("<YEAR>-<MONTH>-<DAY>"), "2026-03-03");

  SetTemplateDate(0, 0);
  std::time_t next_day = loaded + 86400;
  SetDateClock([next_day] { return next_day; });
  // DAY still shows the date captured by the last SetTemplateDate, while TIMESTAMP reads the clock
  // at the moment of expansion.
  EXPECT_EQ(ExpandTemplate("<DAY> <TIMESTAMP>"), "31 " + std::to_string(next_day));
}

TEST_F(PathTemplateTest, RecordValuesAreCleanedAndConfined) {
  Record record;
  auto expand = [&](TemplateField field, const std::string& value, const std::string& text) {
    // User fields are stored under number 3 and all others under 0, matching the numbered
    // placeholders the cases use.
    record.values[{field, field == TemplateField::kUserField ? 3 : 0}] = value;
    return ExpandTemplate(text, &record);
  };
  // Slashes become separators except in URLs, and characters such as ? and # become underscores. A
  // segment that is exactly .. becomes __, while dots inside a name stay. A leading separator is
  // dropped, and spaces are kept.
  const std::tuple<TemplateField, std::string, std::string, std::string> cases[] = {
      {TemplateField::kSystemSerial, "A/B?C", "<SYSSN>", "A\\B_C"},
      {TemplateField::kSystemSerial, "A/B?C", "http://h/<SYSSN>", "http://h/A/B_C"},
      {TemplateField::kSystemSerial, "../../etc/x", "logs/<SYSSN>.log", "logs\\__\\__\\etc\\x.log"},
      {TemplateField::kAssetId, "/abs\\..\\y", "<ASSET_ID>", "abs\\__\\y"},
      {TemplateField::kAssetId, "a..b/...", "<ASSET_ID>", "a..b\\..."},
      {TemplateField::kUserField, "u3", "<USERFIELD3>-<USERFIELD9>", "u3-"},
      {TemplateField::kErasureResult, "PASSED", "<ESTATUS>_<ESTATUS_SHORT>", "PASSED_P"},
      {TemplateField::kDriveSerial, " WD 1#2 ", "<DRIVESN>", " WD 1_2 "},
  };
  for (const auto& [field, value, text, expected] : cases) {
    EXPECT_EQ(expand(field, value, text), expected) << text << " with " << value;
  }
}

TEST_F(PathTemplateTest, SpecialForms) {
  // Unknown placeholders vanish, and a lone < is dropped while the text after it stays.
  EXPECT_EQ(ExpandTemplate("a<UNKNOWN>b"), "ab");
  EXPECT_EQ(ExpandTemplate("abc<def"), "abcdef");
  EXPECT_EQ(ExpandTemplate("<DOCID>x"), "x");  // no record at hand

  WriteFile("config/site.txt", "Site 7\r\nsecond line");
  // A file placeholder falls back to config/ when the working folder has no such file, and a local
  // file wins when both exist. Line breaks become underscores, a trailing newline is dropped, and
  // the content is cut at 64 characters.
  EXPECT_EQ(ExpandTemplate("<FILE:site.txt>"), "Site 7__second line");
  WriteFile("site.txt", "Local\n");
  EXPECT_EQ(ExpandTemplate("<FILE:site.txt>"), "Local");
  WriteFile("long.txt", std::string(100, 'L'));
  EXPECT_EQ(ExpandTemplate("<FILE:long.txt>"), std::string(64, 'L'));
  EXPECT_EQ(ExpandTemplate("[<FILE:missing.txt>]"), "[]");
  // Absolute paths and parent references both give empty text.
  EXPECT_EQ(ExpandTemplate("[<FILE:/etc/hostname>][<FILE:../x>]"), "[][]");

  ::setenv("MY_ZPX_ENV", "/env/../v", 1);
  // Unknown names fall through to environment variables, whose values get the same cleaning as
  // record fields.
  EXPECT_EQ(ExpandTemplate("<MY_ZPX_ENV>"), "env\\__\\v");
  ::unsetenv("MY_ZPX_ENV");

  UpdateServerSettings([](ServerSettings& s) {
    s.prompts[1] = "Bench 2";
    s.system_name = "HB-01";
    s.system_location1 = "Floor";
  });
  Record record;
  record.values[{TemplateField::kPrompt, 6}] = "six";
  // PROMPT numbers count from 1, so PROMPT2 reads prompts[1]. PROMPT6 comes from the record's
  // kPrompt entry 6, and PROMPT9 and XPROMPT give empty text.
  EXPECT_EQ(ExpandTemplate("<PROMPT2>|<PROMPT6>|<PROMPT9>|<XPROMPT>|<SYSNAME>|<LOCATION1>", &record),
            "Bench 2|six|||HB-01|Floor");
  // The settings are global, so they are reset for the tests that follow.
  UpdateServerSettings([](ServerSettings& s) { s = ServerSettings(); });
}

TEST_F(PathTemplateTest, OutputIsBounded) {
  Record record;
  record.values[{TemplateField::kSystemSerial, 0}] = std::string(600, 'S');
  record.values[{TemplateField::kAssetId, 0}] = std::string(600, 'A');
  std::string out = ExpandTemplate("<SYSSN><ASSET_ID><SYSSN>", &record);
  // The default limit keeps 511 characters. The first 600-character serial is cut at that point,
  // and nothing after it is added.
  EXPECT_EQ(out, std::string(511, 'S'));
  // With a limit of 16 the output holds 15 characters, one fewer than the limit.
  EXPECT_EQ(ExpandTemplate("x<SYSSN>", &record, 16), "x" + std::string(14, 'S'));
  EXPECT_EQ(ExpandTemplate(std::string(2000, 'T')).size(), 511u);
}

}  // namespace
