/*
 * Checks the report field vocabulary: the per-group field tables and their exact captions, the
 * header placeholders and their samples, and the values fields take from a device and a system.
 * SampleDevice and SampleSystem build fixed records whose values expose formatting, such as hex
 * LBA, duration as hh:mm:ss, trimmed hash and Yes/No booleans. ReportFieldValue and
 * FillHeaderPlaceholder read these records. HeaderPlaceholderTest sets the process-wide override
 * folder in SetUp and clears it in TearDown, so text-file placeholders resolve there only during
 * its tests.
 */
#include "reports/report_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/state.h"
#include "support/temp_folder.h"

namespace {

// Device whose values show formatting: max_lba prints as uppercase hex without a prefix, and only
// the first user_field_count user fields are visible.
report_device_struct SampleDevice() {
  report_device_struct d;
  d.serial = "SN7733101";
  d.manufacturer = "Maker";
  d.model = "DA4064";
  d.firmware = "FW1.2";
  d.capacity = "64 GB";
  d.max_lba = 0x1D1C5970;
  d.power_on_hours = 1200;
  // 0.5 h is 1800 s, plus 14 s gives 1814 s, which <ERASURE_DURATION> shows as "00:30:14".
  d.duration_hours = 0.5 + 14.0 / 3600;
  // The surrounding spaces are trimmed, so <ERASURE_HASH> gives "9F2C41D07B".
  d.stored_hash = " 9F2C41D07B ";
  d.result_text = "PASSED";
  d.software_version = "v4.2.1";
  d.bios_date = "01/05/2024";
  d.bios_version = "Google_1.2";
  d.sys_serial = "5CD1234XYZ";
  d.product_key = "KEY-1";
  d.sys_manufacturer = "Acer";
  d.sys_model = "Chromebook 314";
  d.sys_sku = "NX.ABC";
  d.sys_version = "Rev 1";
  d.asset_id = "AS-991";
  d.chassis_type = "Notebook";
  d.asset_tag = "TAG77";
  // Pairs of attribute id and raw value: <HDD_SMART_RAW__194> reads 41, and id 9 is absent, so
  // <HDD_SMART_RAW__9> gives "".
  d.smart = {{5, 12}, {194, 41}};
  // The 60-character Customer value is cut to 51 characters as a header placeholder. "Hidden" lies
  // past user_field_count 2, so <USER_FIELD2> gives "".
  d.user_fields = {{"Lot Number", "L-42"}, {"Customer", std::string(60, 'c')}, {"Hidden", "beyond count"}};
  d.user_field_count = 2;
  return d;
}

// System whose testing record mixes ran and unran tests: memory holds the size and memory_details
// the layout, which <SYSTEM_MEMORY> shows.
report_system_struct SampleSystem() {
  report_system_struct s;
  s.serial = "5CD1234XYZ";
  s.manufacturer = "Acer";
  s.product_name = "Chromebook 314";
  s.memory = "4 GB";
  s.memory_details = "1 x 4 GB";
  s.gps = true;
  s.image = "";
  s.original_os = "Windows 10";
  s.batteries.resize(1);
  s.batteries[0].health = 92;
  s.testing.cosmetic_grade = "B";
  s.testing.cpu = {true, "Passed", ""};
  s.testing.price_check = {true, "Passed", "$120.00"};
  s.testing.external_tests.resize(2);
  // Only index 1 is set, and it shows up as <SYSTEST_EXTERNAL2>, so external test fields count
  // from 1; index 0 stays default and <SYSTEST_EXTERNAL1> gives "".
  s.testing.external_tests[1] = {true, "Probe", "Failed", ""};
  return s;
}

// Captions are compared byte for byte, trailing padding included, and the table sizes per group
// are fixed at 38, 27 and 21.
TEST(ReportFieldVocabulary, CaptionsAreStoredExactly) {
  EXPECT_EQ(ReportFields(FieldGroup::kDevice).size(), 38u);
  EXPECT_EQ(ReportFields(FieldGroup::kSystem).size(), 27u);
  EXPECT_EQ(ReportFields(FieldGroup::kSystemTest).size(), 21u);
  struct Case {
    const char* name;
    const char* caption;
  };
  const Case cases[] = {
      {"<HDD_SN>", "SERIALNUM "},     {"<HDD_MFG>", "MFR    "},          {"<HDD_BLANK>", "       "},
      {"<HDD_WWN>", "WWN          "}, {"<ERASURE_DESCRIPTION>", "ERASURE_METHOD"},
      {"<SYSTEM_MFG>", "SYSTEM_MFG     "}, {"<SYSTEM_BLUETOOTH>", "BLUTOOTH"},
      {"<SYSTEST_USB>", "USB    "},     {"<SYSTEST_EXTERNAL5>", "EXTERNAL5"},
      {"<HDD_SMART_RAW__194>", "SMART_RAW"}, {"<HDD_SMART_VALUE__5>", "SMART_VALUE"},
  };
  for (const Case& c : cases) {
    const ReportField* field = FindReportField(c.name);
    ASSERT_NE(field, nullptr) << c.name;
    EXPECT_STREQ(field->caption, c.caption) << c.name;
  }
  // A SMART name needs a decimal id after "__", so an empty or non-digit id fails. Header-only
  // names such as <BIOS VENDOR> and <USER_FIELD1> are not in the field tables.
  for (const char* unknown : {"<HDD_SMART_RAW__>", "<HDD_SMART_RAW__1a>", "<BIOS VENDOR>", "<USER_FIELD1>"}) {
    EXPECT_EQ(FindReportField(unknown), nullptr) << unknown;
  }
  std::set<std::string> names;
  for (FieldGroup g : {FieldGroup::kDevice, FieldGroup::kSystem, FieldGroup::kSystemTest}) {
    // insert returns false for a name already seen, so any name repeated across the three groups
    // fails.
    for (const ReportField& f : ReportFields(g)) EXPECT_TRUE(names.insert(f.name).second) << f.name;
  }
}

// The placeholder list has a fixed order of 24 entries. PlaceholderSample gives a fixed example
// per placeholder and returns other text unchanged.
TEST(ReportFieldVocabulary, HeaderPlaceholdersAndTheirSamples) {
  const std::vector<std::string>& all = HeaderPlaceholders();
  ASSERT_EQ(all.size(), 24u);
  EXPECT_EQ(all.front(), "<PROMPT>");
  EXPECT_EQ(all[6], "<USER_FIELD5>");
  EXPECT_EQ(all.back(), "<BLANK>");
  EXPECT_EQ(PlaceholderSample("<DATE>"), "03/08/2017");
  EXPECT_EQ(PlaceholderSample("<TIME>"), "17:17:09");
  EXPECT_EQ(PlaceholderSample("<SYSTEM_CHASSIS_TYPE>"), "Laptop");
  EXPECT_EQ(PlaceholderSample("Free text"), "Free text");
}

TEST(ReportFieldValues, DeviceSystemAndTestFields) {
  const report_device_struct dev = SampleDevice();
  const report_system_struct sys = SampleSystem();
  struct Case {
    const char* field;
    const char* value;
  };
  const Case cases[] = {
      {"<HDD_SN>", "SN7733101"},
      {"<HDD_CAPACITY>", "64 GB"},
      {"<HDD_MAXLBA>", "1D1C5970"},
      {"<HDD_POWER_HRS>", "1200"},
      {"<ERASURE_HASH>", "9F2C41D07B"},
      {"<ERASURE_DURATION>", "00:30:14"},
      {"<ERASURE_TARGETID>", "TAG77"},
      {"<ERASURE_BADLBA>", "N/A"},
      {"<HDD_BLANK>", ""},
      {"<HDD_SMART_RAW__194>", "41"},
      {"<HDD_SMART_RAW__9>", ""},
      {"<USER_FIELD0>", "L-42"},
      {"<USER_FIELD2>", ""},
      {"<SYSTEM_SN>", "5CD1234XYZ"},
      {"<SYSTEM_MEMORY>", "1 x 4 GB"},
      {"<SYSTEM_MEMORY_SIZE>", "4 GB"},
      {"<SYSTEM_GPS>", "Yes"},
      {"<SYSTEM_TOUCHSCREEN>", "No"},
      {"<SYSTEM_BATTERY_HEALTH>", "92"},
      {"<SYSTEM_INSTALLED_OS>", "Windows 10"},
      {"<SYSTEST_CPU>", "Passed"},
      {"<SYSTEST_MEMORY>", ""},
      {"<SYSTEST_PRICECHECK_DETAIL>", "$120.00"},
      {"<SYSTEST_EXTERNAL1>", ""},
      {"<SYSTEST_EXTERNAL2>", "Failed"},
      {"<SYSTEST_CONDITION_GRADE>", "B"},
      {"<NOT_A_FIELD>", ""},
  };
  // Device-backed fields read dev and system-backed fields read sys; booleans print Yes/No, tests
  // that never ran give "", and unknown names give "".
  for (const Case& c : cases) EXPECT_EQ(ReportFieldValue(c.field, &dev, &sys), c.value) << c.field;
  // A missing record gives "" even for a field that exists.
  EXPECT_EQ(ReportFieldValue("<HDD_SN>", nullptr, &sys), "");
  EXPECT_EQ(ReportFieldValue("<SYSTEM_SN>", &dev, nullptr), "");
}

class HeaderPlaceholderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Text-file placeholders are looked up relative to this folder; the trailing backslash is part
    // of the setting.
    State().override_folder = "MERVO_override\\";
  }
  void TearDown() override {
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  // out starts as "stale" so each check proves it was overwritten. The return value must be true
  // exactly when the result is non-empty, and date, time and operator come from the fixed triple.
  std::string Fill(const std::string& placeholder, const report_device_struct* dev, int style = kStyleText,
                   int repeat = 3) {
    std::string out = "stale";
    bool filled = FillHeaderPlaceholder(placeholder, out, dev, {"03/14/2025", "09:26:53", "maria"}, style, repeat);
    EXPECT_EQ(filled, !out.empty()) << placeholder;
    return out;
  }
};

// Matching is exact and case-sensitive: "<BIOS VENDOR>" and the lower-case bios date pass through
// unchanged, while "<BIOS VENDOR>>" gives "". User fields outside the visible count, or without a
// number, give "".
TEST_F(HeaderPlaceholderTest, ExactTable) {
  const report_device_struct dev = SampleDevice();
  struct Case {
    const char* placeholder;
    std::string value;
  };
  const Case cases[] = {
      {"<OPERATOR>", "maria"},
      {"<DATE>", "03/14/2025"},
      {"<TIME>", "09:26:53"},
      {"<ERASURE_SOFTWARE>", "v4.2.1"},
      {"<SYSTEM BIOS DATE>", "01/05/2024"},
      {"<SYSTEM BIOS VERSION>", "Google_1.2"},
      {"<BIOS VENDOR>>", ""},
      {"<BIOS VERSION>", ""},
      {"<BIOS VENDOR>", "<BIOS VENDOR>"},
      {"<SYSTEM SERIAL NUMBER>", "5CD1234XYZ"},
      {"<ORIGINAL PRODUCT KEY>", "KEY-1"},
      {"<SYSTEM MANUFACTURER>", "Acer"},
      {"<SYSTEM PRODUCT NAME>", "Chromebook 314"},
      {"<SYSTEM SKU>", "NX.ABC"},
      {"<SYSTEM VERSION>", "Rev 1"},
      {"<ASSET_ID>", "AS-991"},
      {"<SYSTEM_CHASSIS_TYPE>", "Notebook"},
      {"<BLANK>", ""},
      {"<USER_FIELD0>", "L-42"},
      {"<USER_FIELD1>", std::string(51, 'c')},
      {"<USER_FIELD2>", ""},
      {"<USER_FIELD99>", ""},
      {"<USER_FIELD>", ""},
      {"<system bios date>", "<system bios date>"},
      {"Anything", "Anything"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fill(c.placeholder, &dev), c.value) << c.placeholder;
  // Without a device, device-backed placeholders are empty, but the operator still comes from the
  // given triple.
  EXPECT_EQ(Fill("<SYSTEM SKU>", nullptr), "");
  EXPECT_EQ(Fill("<OPERATOR>", nullptr), "maria");
}

// <UNDERLINE> repeats one unit per count: "&nbsp;" for HTML and "_" for text and CSV. XML gives
// nothing, and a zero or negative count gives "".
TEST_F(HeaderPlaceholderTest, UnderlineByStyle) {
  struct Case {
    int style;
    int repeat;
    const char* value;
  };
  const Case cases[] = {{kStyleHtml, 2, "&nbsp;&nbsp;"}, {kStyleText, 3, "___"}, {kStyleCsv, 1, "_"},
                        {kStyleXml, 3, ""},             {kStyleText, 0, ""},   {kStyleText, -4, ""}};
  for (const Case& c : cases) EXPECT_EQ(Fill("<UNDERLINE>", nullptr, c.style, c.repeat), c.value);
}

// Files are read from the override folder only: 300 characters are cut to 255 and CRLF is kept.
// Missing files, and names stepping up with ".." under either separator, come back as the literal
// name.
TEST_F(HeaderPlaceholderTest, TextFilesComeFromTheOverrideFolderOnly) {
  WriteFile("MERVO_override/notes.txt", std::string(300, 'n'));
  WriteFile("MERVO_override/short.txt", "two\r\nlines");
  WriteFile("outside.txt", "secret");
  EXPECT_EQ(Fill("notes.txt", nullptr), std::string(255, 'n'));
  EXPECT_EQ(Fill("short.txt", nullptr), "two\r\nlines");
  EXPECT_EQ(Fill("missing.txt", nullptr), "missing.txt");
  EXPECT_EQ(Fill("../outside.txt", nullptr), "../outside.txt");
  EXPECT_EQ(Fill("..\\outside.txt", nullptr), "..\\outside.txt");

  State().override_folder.clear();
  // With no override folder, even a file that exists is returned as its name.
  EXPECT_EQ(Fill("notes.txt", nullptr), "notes.txt");
}

}  // namespace
