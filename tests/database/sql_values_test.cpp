// Value preparation for a column and the formats of the source fields.
#include <gtest/gtest.h>

#include "database/sample_model.h"
#include "database/sql_values.h"
#include "database/upload_rows.h"
#include "platform/clock.h"

namespace {

// One row of the table below: the input value, the column type as written in the schema, the
// declared column size, and the kind and text PrepareValue is expected to return.
struct PrepareCase {
  std::string value, type;
  int size;
  SqlValue::Kind kind;
  std::string text;
};

// A value stays bare as a number only when the whole string is numeric and the type is numeric.
// Non-numbers sent to numeric columns become NULL, and so does an empty string: "500 GB", hex
// "0x1F" and "1; DROP TABLE t" are examples. Every other type keeps the value as text, even "1"
// for "point" or an empty type. Quotes, backticks and backslashes come back unchanged. Text is cut
// to the column size, so "abcdef" in char(3) gives "abc". It is also capped at 1023 characters,
// even for varchar(4000).
TEST(PrepareValueTest, BareOnlyForNumbersInNumericColumns) {
  const PrepareCase cases[] = {
      {"42", "int(11)", 0, SqlValue::kNumber, "42"},
      {"-1.5e3", "double", 0, SqlValue::kNumber, "-1.5e3"},
      {"7", "int unsigned", 0, SqlValue::kNumber, "7"},
      {"1", "bit(1)", 0, SqlValue::kNumber, "1"},
      {"12.50", "money", 0, SqlValue::kNumber, "12.50"},
      {"N/A", "int(11)", 0, SqlValue::kNull, ""},
      {"", "int", 0, SqlValue::kNull, ""},
      {"500 GB", "decimal(10,2)", 0, SqlValue::kNull, ""},
      {"0x1F", "bigint", 0, SqlValue::kNull, ""},
      {"1; DROP TABLE t", "int(11)", 0, SqlValue::kNull, ""},
      {"42", "varchar(64)", 64, SqlValue::kText, "42"},
      {"1", "point", 0, SqlValue::kText, "1"},
      {"7", "", 0, SqlValue::kText, "7"},
      {"2024-03-05 10:11:12", "datetime", 0, SqlValue::kText, "2024-03-05 10:11:12"},
      {"WD-1'2", "varchar(64)", 64, SqlValue::kText, "WD-1'2"},
      {"say \"hi\" `x` \\", "text", 0, SqlValue::kText, "say \"hi\" `x` \\"},
      {"abcdef", "char(3)", 3, SqlValue::kText, "abc"},
      {std::string(2000, 'a'), "text", 0, SqlValue::kText, std::string(1023, 'a')},
      {std::string(2000, 'a'), "varchar(4000)", 4000, SqlValue::kText, std::string(1023, 'a')},
  };
  // Every case uses the MySQL dialect, and each failure message names the value and type that
  // failed.
  for (const PrepareCase& c : cases) {
    SqlValue v = PrepareValue(c.value, c.type, c.size, DbKind::kMySql);
    EXPECT_EQ(v.kind, c.kind) << c.value << " / " << c.type;
    EXPECT_EQ(v.text, c.text) << c.value << " / " << c.type;
  }
}

// 2024-06-07 08:09:10 local time.
std::time_t FixedNow() {
  // tm_year counts years from 1900 and tm_mon counts months from zero. With tm_isdst at -1, mktime
  // decides daylight saving itself, so the hour stays at 8 local time in any zone.
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 5;
  t.tm_mday = 7;
  t.tm_hour = 8;
  t.tm_min = 9;
  t.tm_sec = 10;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// A source group and field name, with the exact string SourceFieldValue should give for them.
struct FieldCase {
  std::string group, field;
  std::string expected;
};

// SetUp puts FixedNow in place as the date clock, so fields that fall back to "now" give known
// values. TearDown resets it to an empty function so later tests get the normal clock again. Value
// wraps the group and field in a mapping for table "t", column "c", with an empty column type.
class SourceFieldTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDateClock(FixedNow); }
  void TearDown() override { SetDateClock({}); }
  std::string Value(const std::string& group, const std::string& field, const RowContext& row) {
    return SourceFieldValue(FieldMapping{"t", "c", "", group, field}, row);
  }
  // Each test gets its own SampleSystem, so edits to its devices or fields do not carry over.
  SampleSystem sample_;
};

// The stored date is month/day/year and comes out as year-month-day. The time passes through as it
// is, with no padding on the hour. A duration of 1.5 hours is shown as "01:30". Values not set
// here come from SampleSystem, such as the serial WD-1'2, the LBA and the power-on hours. Device
// Summary joins the bracketed serial, capacity, maker, model and type with spaces. An empty
// pricing field and an unknown group both give "".
TEST_F(SourceFieldTest, FormatsOfTheRowValues) {
  report_device_struct& d = *sample_.devices[0];
  d.start_date = "12/31/2023";
  d.start_time = "7:05:09";
  d.duration_hours = 1.5;
  d.capacity = "500 GB";
  d.manufacturer = "WDC";
  d.model = "WD5000";
  d.device_type = "SATA HDD";
  d.method = "Purge";
  const FieldCase cases[] = {
      {kDeviceFields, "Erasure Start Date", "2023-12-31"},
      {kDeviceFields, "Erasure Start Time", "7:05:09"},
      {kDeviceFields, "Erasure Start DateTime", "2023-12-31 7:05:09"},
      {kDeviceFields, "Erasure End DateTime", "2024-03-05 10:11:12"},
      {kDeviceFields, "Erasure Duration", "01:30"},
      {kDeviceFields, "Erasure Results", "PASSED"},
      {kDeviceFields, "Erasure Summary", "Purge - PASSED"},
      {kDeviceFields, "Device Summary", "[WD-1'2] 500 GB WDC WD5000 SATA HDD"},
      {kDeviceFields, "Maximum LBA", "1D1C0BEAF"},
      {kDeviceFields, "Power On Hours", "1234"},
      {kSystemFields, "Battery Information", "Cells B1 LION 87%"},
      {kSystemFields, "Battery Life", "87"},
      {kSystemFields, "Processing DateTime", "2024-03-05 9:07:08"},
      {kSystemFields, "System Serial Number", "SYS1"},
      {kSystemFields, "Device Count", "2"},
      {kSystemFields, "Processor Model", "Core i5"},
      {kSystemFields, "Network Adapter", "Gigabit"},
      {kPricingFields, "System (Average)", "0.00"},
      {kPricingFields, "CPU (Average)", ""},
      {"No Such Group", "Serial Number", ""},
  };
  // The context used for these rows carries only the system and device pointers.
  RowContext row{&sample_.sys, &d};
  for (const FieldCase& c : cases) EXPECT_EQ(Value(c.group, c.field, row), c.expected) << c.field;
}

// Each bad input fails to parse as a date and as a time, so both fields fall back to the fixed
// clock. The date comes out as year-month-day, and the time as "8:09:10" with the hour unpadded.
TEST_F(SourceFieldTest, MissingOrMalformedDatesAndTimesAreNow) {
  report_device_struct& d = *sample_.devices[0];
  for (const char* bad : {"", "N/A", "2024", "5/2024"}) {
    d.start_date = bad;
    d.start_time = bad;
    RowContext row{&sample_.sys, &d};
    EXPECT_EQ(Value(kDeviceFields, "Erasure Start Date", row), "2024-06-07") << bad;
    EXPECT_EQ(Value(kDeviceFields, "Erasure Start Time", row), "8:09:10") << bad;
  }
}

// With the last context member set to true, the result comes from result_text: "Passed" gives
// PASSED, "Failed" gives FAILED, and anything else, empty text included, gives PARTIAL.
TEST_F(SourceFieldTest, LiveRecordsStateTheirResultInWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"Erase Passed", "PASSED"}, {"Erase Failed", "FAILED"}, {"Erasing 40%", "PARTIAL"}, {"", "PARTIAL"}};
  report_device_struct& d = *sample_.devices[0];
  d.health_score = "97.456";
  for (const auto& [result, expected] : cases) {
    d.result_text = result;
    RowContext live{&sample_.sys, &d, -1, -1, true};
    EXPECT_EQ(Value(kDeviceFields, "Erasure Results", live), expected) << result;
  }
  RowContext live{&sample_.sys, &d, -1, -1, true};
  // The health score is rounded to two decimals, so 97.456 becomes 97.46.
  EXPECT_EQ(Value(kDeviceFields, "Health Score", live), "97.46");
}

// Once the battery list is empty, the battery field turns into the words "No Battery". User fields
// are found by name in both the system's list and the device's list.
TEST_F(SourceFieldTest, NoBatteryAndUserFields) {
  sample_.sys.batteries.clear();
  sample_.sys.user_fields.push_back({"Pallet", "P-9"});
  sample_.devices[0]->user_fields.push_back({"Bin", "B-3"});
  RowContext row{&sample_.sys, sample_.devices[0].get()};
  EXPECT_EQ(Value(kSystemFields, "Battery Information", row), "No Battery");
  EXPECT_EQ(Value(kUserFields, "Pallet", row), "P-9");
  EXPECT_EQ(Value(kUserFields, "Bin", row), "B-3");
}

TEST(UploadRowsTest, EachRowOnceRankedWithinItsKey) {
  SampleSystem sample;
  DatabaseModel model = SampleModel(DatabaseProfile{}, "");
  std::vector<UploadRow> rows = UploadRows(model, sample.sys, nullptr);
  // Each tuple holds the table index, the component index (-1 when the row has no component) and
  // the row's rank.
  std::vector<std::tuple<int, int, int>> got;  // table, component, nth
  for (const UploadRow& r : rows) got.emplace_back(r.table, r.row.component, r.nth);
  // The rank starts again at 1 for each key. The two rows of table 1 both rank 1, while components
  // 0 and 1 of table 2 rank 1 and 2.
  const std::vector<std::tuple<int, int, int>> expected = {{0, -1, 1}, {1, -1, 1}, {1, -1, 1},
                                                           {2, 0, 1},  {2, 1, 2},  {3, 4, 1}};
  EXPECT_EQ(got, expected);
  // Given a drive, UploadRows gives one row fewer than the six above.
  EXPECT_EQ(UploadRows(model, sample.sys, sample.devices[1].get()).size(), 5u) << "only the given drive";
}

}  // namespace
