// The value every label element prints, and the exact content of QR codes in each format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/label_draw.h"
#include "support/temp_folder.h"

namespace {

// One device and one system record holding every value the cases read. dev.system points at sys.
// dev.system_name is empty, so <SYSTEMNAME> prints the system's "Bench 3". The SMART list holds
// attributes 5 and 9 only, and two user fields are recorded with a count of 2.
struct Records {
  report_device_struct dev;
  report_system_struct sys;
  Records() {
    dev.manufacturer = "SanDisk";
    dev.model = "DA4064";
    dev.serial = "sn77a";
    dev.max_lba = 0x3A3E000;
    dev.glist_start = "0";
    dev.glist_end = "4";
    dev.power_on_hours = 1200;
    dev.uncorrectable = 3;
    dev.method = "NIST Clear";
    dev.result_text = "Passed";
    dev.certified = true;
    dev.duration_hours = 0.5;
    dev.system_name = "";
    dev.system_info_file = "sysinfo_PC77.xml";
    dev.user_fields = {{"Lot", "L-42", 16}, {"Customer", "Acme", 16}};
    dev.user_field_count = 2;
    dev.smart = {{5, 12}, {9, 30000}};
    dev.external_status = "PASSED";
    sys.serial = "PC77";
    sys.serial_number = "pc77x";
    sys.system_name = "Bench 3";
    sys.asset_id = "AS-1";
    sys.manufacturer = "Acer";
    sys.memory = "4 GB";
    sys.gps = false;
    sys.touchscreen = true;
    sys.wifi = "Intel AX201";
    sys.original_os = "Windows 10";
    sys.batteries.push_back(Battery{});
    sys.batteries[0].model = "AP18";
    sys.batteries[0].health = 87;
    sys.testing.condition = {{"Lid", "Scratched"}, {"Screen", "Good"}};
    dev.system = &sys;
  }
};

// A row text, whether the fixed form is asked for, the expected value, and the expected second
// part.
struct Case {
  const char* row;
  bool fixed;
  const char* value;
  const char* second;
};

TEST(LabelValuesTest, EachElementPrintsItsValue) {
  Records r;
  // Notable expectations: barcode elements uppercase the serial and wrap it in asterisks ("sn77a"
  // becomes "*SN77A*"). max_lba prints in hex. The fixed form drops labels such as "Reallocated: "
  // and "3rd Party : ". A duration of 0.5 hours prints " 30.0 min". USER_FIELD numbers count from
  // zero. An absent SMART attribute prints its label with no value.
  const std::vector<Case> cases = {
      {"<HDD_MFG_MODEL>", false, "SanDisk - DA4064", ""},
      {"<HDD_MAXLBA>", false, "3A3E000", ""},
      {"<HDD_SN_TEXT>", false, "sn77a", ""},
      {"<HDD_SN_BARCODE>", false, "*SN77A*", ""},
      {"<SYSTEM_SN_BARCODE>", false, "*PC77X*", ""},
      {"<HDD_GLIST>", false, "Reallocated: 0 -> 4", ""},
      {"<HDD_GLIST>", true, "0 -> 4", ""},
      {"<HDD_POWER_HRS>", false, "1200 hrs", ""},
      {"<HDD_HEALTH>", false, "Unknown", ""},
      {"<HDD_BADBLOCKS>", false, "3", ""},
      {"<ERASURE_GRADE>", false, "Unknown", ""},
      {"<ERASURE_RESULTS>", false, "NIST Clear", "Passed "},
      {"<ERASURE_DURATION>", false, " 30.0 min", ""},
      {"<VERIFY_3RDPARTY>", false, "3rd Party : PASSED", ""},
      {"<VERIFY_3RDPARTY>", true, "PASSED", ""},
      {"<SYSTEMNAME>", false, "Bench 3", ""},
      {"<ASSETID>", false, "AS-1", ""},
      {"<SYSTEM_GPS>", false, "GPS: No", ""},
      {"<SYSTEM_GPS>", true, "No", ""},
      {"<SYSTEM_TOUCHSCREEN>", true, "Yes", ""},
      {"<SYSTEM_WIFI>", false, "WiFi: Intel AX201", ""},
      {"<SYSTEM_MEMORY>", false, "4 GB", ""},
      {"<SYSTEM_INSTALLED_OS>", false, "Windows 10", ""},
      {"<SYSTEM_BATTERY_HEALTH>", false, "87", ""},
      {"<SYSTEM_CONDITION_2>", false, "Good", ""},
      {"<SYSTEM_CONDITION_10>", false, "", ""},
      {"<SYSTEM_SN>", false, "pc77x", ""},
      {"<USER_FIELD1>", false, "Acme", ""},
      {"<USER_FIELD2>", false, "", ""},  // beyond the device's two fields
      {"<USER_FIELD99>", false, "", ""},
      {"<HDD_SMART_RAW__9>", false, "SMART 9 : 30000", ""},
      {"<HDD_SMART_RAW__194>", false, "SMART 194 : ", ""},
      {"Serial <HDD_SMART_RAW__5>", true, "12", ""},
      {"no element at all", false, "SMART 0 : ", ""},
      {"<TEXT>: Ship to: Dock 4", true, "Ship to: Dock 4", ""},
      {"<TEXT>", false, " ", ""},
      {"<WHITESPACE>", false, " ", ""},
      {"<TEXT_FILE>: missing.txt", false, " ", ""},
  };
  // Every case passes 12 as the last argument, the limit on user fields. The row and fixed flag
  // are streamed so a failure names its case.
  for (const Case& c : cases) {
    ElementValue v = LabelElementValue(c.row, &r.dev, &r.sys, c.fixed, 12);
    EXPECT_EQ(v.value, c.value) << c.row << (c.fixed ? " (fixed)" : "");
    EXPECT_EQ(v.second, c.second) << c.row;
  }
}

// When modified and uncertified are both set, " (Mod)" wins over " (NoCert)". An empty result
// prints "UNKNOWN" with " (NoCert)".
TEST(LabelValuesTest, ResultMarksDurationsAndGradeFallbacks) {
  Records r;
  r.dev.modified = true;
  r.dev.certified = false;
  EXPECT_EQ(LabelElementValue("<ERASURE_RESULTS>", &r.dev, &r.sys, false, 12).second, "Passed  (Mod)");
  r.dev.modified = false;
  r.dev.result_text.clear();
  EXPECT_EQ(LabelElementValue("<ERASURE_RESULTS>", &r.dev, &r.sys, false, 12).second, "UNKNOWN  (NoCert)");
  r.dev.duration_hours = 2.5;
  // Durations of an hour or more print in hours ("  2.5 hrs"), and zero prints "0 min".
  EXPECT_EQ(LabelElementValue("<ERASURE_DURATION>", &r.dev, &r.sys, false, 12).value, "  2.5 hrs");
  r.dev.duration_hours = 0;
  EXPECT_EQ(LabelElementValue("<ERASURE_DURATION>", &r.dev, &r.sys, false, 12).value, "0 min");
  r.dev.health_score = "91";
  // The grade comes from grade first, then health_score, then "Unknown".
  EXPECT_EQ(LabelElementValue("<ERASURE_GRADE>", &r.dev, &r.sys, false, 12).value, "91");
  r.dev.grade = "A";
  EXPECT_EQ(LabelElementValue("<ERASURE_GRADE>", &r.dev, &r.sys, false, 12).value, "A");
  r.sys.memory_details = "2x 2 GB DDR4";
  // memory_details, once set, replaces memory.
  EXPECT_EQ(LabelElementValue("<SYSTEM_MEMORY>", &r.dev, &r.sys, false, 12).value, "2x 2 GB DDR4");
}

// Three bounds apply to USER_FIELDn: the limit argument, the fields the device holds, and twelve.
// With a limit of 1, only USER_FIELD0 prints.
TEST(LabelValuesTest, UserFieldsAreBoundedByProfileDeviceAndTwelve) {
  Records r;
  EXPECT_EQ(LabelElementValue("<USER_FIELD1>", &r.dev, &r.sys, false, 1).value, "");
  EXPECT_EQ(LabelElementValue("<USER_FIELD0>", &r.dev, &r.sys, false, 1).value, "L-42");
  // A count the record claims beyond the fields it holds reads nothing past them.
  r.dev.user_field_count = 40;
  // The record claims 40 fields but holds 2, so index 5 reads nothing.
  EXPECT_EQ(LabelElementValue("<USER_FIELD5>", &r.dev, &r.sys, false, 40).value, "");
  r.dev.user_fields.resize(14, {"x", "over", 16});
  EXPECT_EQ(LabelElementValue("<USER_FIELD11>", &r.dev, &r.sys, false, 40).value, "over");
  // With 14 fields held and a limit of 40, index 11 still prints while index 12 is empty, so at
  // most twelve fields are reachable.
  EXPECT_EQ(LabelElementValue("<USER_FIELD12>", &r.dev, &r.sys, false, 40).value, "");
}

TEST(LabelValuesTest, SystemElementsWithoutARealSystemPrintUnknown) {
  Records r;
  // A null system gives "Unknown" for system elements.
  EXPECT_EQ(LabelElementValue("<SYSTEM_MFG>", &r.dev, nullptr, false, 12).value, "Unknown");
  EXPECT_EQ(LabelElementValue("<ASSETID>", &r.dev, nullptr, false, 12).value, "Unknown");
  r.dev.system_info_file = "dummy.xml";
  // A system record whose info file is "dummy.xml" counts as no real system, even for the fixed
  // form.
  EXPECT_EQ(LabelElementValue("<SYSTEM_MFG>", &r.dev, &r.sys, false, 12).value, "Unknown");
  EXPECT_EQ(LabelElementValue("<SYSTEM_SN_TEXT>", &r.dev, &r.sys, true, 12).value, "Unknown");
  // Device elements still print.
  EXPECT_EQ(LabelElementValue("<HDD_SN_TEXT>", &r.dev, &r.sys, false, 12).value, "sn77a");
  // A null device gives an empty value for device elements rather than "Unknown".
  EXPECT_EQ(LabelElementValue("<HDD_SN_TEXT>", nullptr, &r.sys, false, 12).value, "");
}

class LabelTextFileTest : public TempFolderTest {};

// TEXT_FILE reads the named file from the current folder. The 36-character content is cut to its
// first 32, ending at 'v'.
TEST_F(LabelTextFileTest, TextFilePrintsItsFirst32Characters) {
  WriteFile("notes.txt", "0123456789abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(LabelElementValue("<TEXT_FILE>: notes.txt", nullptr, nullptr, false, 12).value,
            "0123456789abcdefghijklmnopqrstuv");
}

// Each element is written as value, a space, the second part, then a separator. For example, "NIST
// Clear" + " " + "Passed " gives "NIST Clear Passed ". Text separates elements with "\n" and CSV
// with ",", including after the last element. XML puts the same joined text in each element's
// value attribute, under a header naming the template "DevQR".
TEST(QrContentTest, EachFormatHasItsExactBytes) {
  Records r;
  QrTemplate t;
  t.elements = {"<HDD_SN_TEXT>", "<ERASURE_RESULTS>", "<SYSTEM_GPS>"};
  t.format = kQrText;
  EXPECT_EQ(QrTemplateContent(t, "DevQR", &r.dev, &r.sys, 12), "sn77a \nNIST Clear Passed \nGPS: No \n");
  t.format = kQrCsv;
  EXPECT_EQ(QrTemplateContent(t, "DevQR", &r.dev, &r.sys, 12), "sn77a ,NIST Clear Passed ,GPS: No ,");
  t.format = kQrXml;
  EXPECT_EQ(QrTemplateContent(t, "DevQR", &r.dev, &r.sys, 12),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?> \n\n"
            "<Label Template=\"DevQR\"> \n"
            "<label_fields> \n"
            "  <element=\"0\" name=\"<HDD_SN_TEXT>\" value=\"sn77a \"  /> \n"
            "  <element=\"1\" name=\"<ERASURE_RESULTS>\" value=\"NIST Clear Passed \"  /> \n"
            "  <element=\"2\" name=\"<SYSTEM_GPS>\" value=\"GPS: No \"  /> \n"
            "</label_fields> \n\n");
}

}  // namespace
