// The system-information export: golden bytes of every style, the filters of each style
// against hostile values, the XML style read back, the capacity text and the identity of
// the machine the server runs on.
#include "reports/system_export.h"

#include <cstdlib>
#include <fstream>

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "profiles/product_store.h"
#include "reports/cert_hash.h"
#include "reports/system_xml.h"
#include "export_fixture.h"
#include "support/temp_folder.h"

namespace {

// Golden files live in the source tree under HB_SOURCE_DIR, not in the temp folder, so they
// persist between runs.
const std::string kGolden = std::string(HB_SOURCE_DIR) + "/tests/reports/golden/";

class SystemExport : public TempFolderTest {
 protected:
  // Fake DMI files end in a newline as sysfs files do. The fixed date and time keep exported bytes
  // stable for the golden comparisons.
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteDmi({{"sys_vendor", "ZPX\n"}, {"product_name", "Bench Host\n"}, {"product_serial", "OWN123\n"}});
    options_.date = "11/30/2024";
    options_.time = "14:37:22";
  }
  void TearDown() override {
    // Points DMI reads back at the real sysfs folder and clears no_mfg_in_model, so later tests
    // see the defaults.
    SetDmiFolder("/sys/class/dmi/id");
    UpdateProductSettings([](ProductSettings& p) { p.no_mfg_in_model = 0; });
    TempFolderTest::TearDown();
  }

  void WriteDmi(const std::vector<std::pair<std::string, std::string>>& files) {
    // Removes the previous fake folder first, so a file written by an earlier case, such as
    // product_version, cannot leak into this one.
    RemoveTree(folder_ + "/dmi");
    fs::CreateDirectories("dmi");
    for (const auto& [name, text] : files) WriteFile("dmi/" + name, text);
    SetDmiFolder(folder_ + "/dmi");
  }

  // Writes the fixture system in `style` through Export_BIOS_Information; the file's bytes.
  std::string Export(int style, int selector, const std::string& name, const std::string& note = "Audit") {
    ReportCollection collection;
    // The collection copies the fixture system, but its device list holds a pointer to
    // fixture_.drive, so changes made to the drive before Export show up in the output.
    collection.systems.push_back(std::make_unique<report_system_struct>(fixture_.sys));
    collection.systems.back()->devices = {&fixture_.drive};
    // The true argument starts the file afresh; the last test shows that false appends to it
    // instead.
    EXPECT_TRUE(Export_BIOS_Information(&collection, 1, "out/" + name, note, true, style, selector, options_));
    return ReadFile("out/" + name);
  }

  // Only the exit code is used, with a 60000 ms limit per process.
  int Run(const std::vector<std::string>& argv) { return RunProcess(argv, 60000).exit_code; }

  ExportFixture fixture_;
  ExportOptions options_;
};

TEST_F(SystemExport, EveryStyleMatchesItsGoldenBytes) {
  struct Case {
    int style, selector;
    const char* file;
  } cases[] = {{kExportHtml, 0, "sysinfo.html"}, {kExportXml, 0, "sysinfo.xml"},
               {kExportXml, kSelectorErpTemplate, "sysinfo_template.xml"}, {kExportText, 0, "sysinfo.txt"},
               {kExportCsv, 0, "sysinfo.csv"}, {kExportComma, 0, "sysinfo_comma.txt"},
               {kExportComponents, kSelectorErp, "components.xml"}};
  // The ERP template mixes a prompt, a <BLANK> spacer and <SITE>; fill_placeholder turns only
  // <SITE> into Plant 2 and passes every other text through unchanged.
  options_.erp_template = {{"Customer", "<PROMPT:Customer Name>"}, {"Spacer", "<BLANK>"}, {"Site", "<SITE>"}};
  options_.fill_placeholder = [](const std::string& text) { return text == "<SITE>" ? "Plant 2" : text; };
  for (const Case& c : cases) {
    std::string bytes = Export(c.style, c.selector, c.file);
    // With HB_UPDATE_GOLDEN set, each golden file is overwritten with the current bytes before the
    // comparison, so that run passes by construction.
    if (std::getenv("HB_UPDATE_GOLDEN") != nullptr) fs::SaveFile(kGolden + c.file, bytes);
    std::string golden;
    ASSERT_TRUE(fs::ReadFile(kGolden + c.file, golden)) << c.file;
    EXPECT_EQ(bytes, golden) << c.file;
    // Checks there is no doubled CR, and that CR LF conversion changes nothing, which holds only
    // when every LF already has its CR.
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos) << c.file;
    EXPECT_EQ(fs::ToCrLf(bytes), bytes) << c.file << ": every line ends in CR LF";
  }
  // The ERP XML style with note Makor must give the same bytes as the plain XML style with an
  // empty note.
  std::string erp = Export(kExportXmlErp, kSelectorErp, "erp.xml", "Makor");
  EXPECT_EQ(erp, Export(kExportXml, kSelectorErp, "plain.xml", ""));
}

TEST_F(SystemExport, XmlAndComponentsStayWellFormedWithHostileValues) {
  fixture_.MakeHostile();
  for (int style : {kExportXml, kExportComponents}) {
    std::string file = FormatText("hostile_%d.xml", style);
    Export(style, kSelectorErp, file);
    // xmllint --noout prints nothing for well-formed input and exits 0 only then. On failure the
    // file's text is shown.
    EXPECT_EQ(Run({"xmllint", "--noout", "out/" + file}), 0) << ReadFile("out/" + file);
  }
  ASSERT_TRUE(WriteDeviceInfoXml("devices", fixture_.drive, fixture_.sys, "Passed!"));
  EXPECT_EQ(Run({"xmllint", "--noout", "devices/S3Z9NB0K.xml"}), 0) << ReadFile("devices/S3Z9NB0K.xml");
}

TEST_F(SystemExport, PythonCsvReadsEveryFieldWithItsValue) {
  fixture_.MakeHostile();
  Export(kExportCsv, 0, "hostile.csv");
  // Every row has at most two columns, so commas and quotes inside values were quoted. Multi-line
  // values are compared after normalising to CR LF, because the export writes CR LF inside them. A
  // component's XML line comes back as a one-column row.
  const char* script = R"(import csv, sys
def crlf(text): return text.replace('\r\n', '\n').replace('\n', '\r\n')
rows = list(csv.reader(open(sys.argv[1], newline='')))
fields = {r[0]: r[1] for r in rows if len(r) == 2}
assert all(len(r) <= 2 for r in rows), [r for r in rows if len(r) > 2]
assert fields['System ProductName'] == crlf(sys.argv[2]), fields['System ProductName']
assert fields['Location1'] == crlf(sys.argv[3]), fields['Location1']
assert fields['Lid (top)/<side>="x"'] == 'Dent, <deep> & wide'
assert any(r == ['                <Model>M_1__"2",3</Model>'] for r in rows)
)";
  EXPECT_EQ(Run({"python3", "-c", script, "out/hostile.csv", fixture_.sys.product_name, fixture_.sys.location1}), 0);
}

TEST_F(SystemExport, HtmlEscapesNamesValuesAndNotes) {
  fixture_.MakeHostile();
  std::string html = Export(kExportHtml, 0, "hostile.html", "<b>note</b>");
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>note"), std::string::npos);
  // Angle brackets, ampersands and double quotes are escaped, while the single quote is written as
  // is.
  EXPECT_NE(html.find("<td>Model &lt;script&gt;&quot;x&quot; &amp; 'y', &quot;z&quot;\r\n"), std::string::npos);
  EXPECT_NE(html.find("<sup>&lt;b&gt;note&lt;/b&gt;</sup>"), std::string::npos);
}

TEST_F(SystemExport, TheXmlStyleIsReadBack) {
  // The USB test carries port 2 as its details, but the read-back has usb_failed 1 with empty
  // usb_failed_ports.
  fixture_.sys.testing.usb = {true, "FAIL", "port 2"};
  fixture_.sys.testing.usb_failed = 1;
  fixture_.sys.testing.usb_tested = 3;
  fixture_.sys.testing.external_tests = {{true, "Fan", "PASS", "2400 rpm"}};
  std::string xml = Export(kExportXml, kSelectorErp, "back.xml");
  report_system_struct back;
  ReadSystemXml(xml, back);
  EXPECT_EQ(back.serial_number, "PC77");
  EXPECT_EQ(back.product_name, "Latitude 5490");
  EXPECT_EQ(back.manufacturer, "Dell Inc.");
  EXPECT_EQ(back.location1, "Building A");
  EXPECT_EQ(back.memory, "16 GB");
  EXPECT_TRUE(back.bluetooth);
  ASSERT_EQ(back.user_fields.size(), 1u);
  EXPECT_EQ(back.user_fields[0].type, 0x1au);
  EXPECT_EQ(back.user_fields[0].name, "Lot Number");
  EXPECT_EQ(back.user_fields[0].value, "L-1");
  ASSERT_EQ(back.components.size(), 5u);
  EXPECT_EQ(back.components[0].model, "Core i5-8350U");
  EXPECT_EQ(back.components[1].quantity, 2);
  ASSERT_EQ(back.batteries.size(), 1u);
  EXPECT_EQ(back.batteries[0].health, 92);
  EXPECT_EQ(back.components[4].type, 9);
  TestingStatus t;
  ASSERT_EQ(LoadTestingStatus(xml, t), 1);
  EXPECT_EQ(t.cosmetic_grade, "B");
  EXPECT_EQ(t.functional_grade, "PASS");
  ASSERT_EQ(t.condition.size(), 1u);
  EXPECT_EQ(t.condition[0].name, "Lid Cover");
  EXPECT_EQ(t.keyboard.details, "all keys");
  EXPECT_EQ(t.cpu.details, "4 cores");
  EXPECT_EQ(t.memory_tested, "16 GB");
  EXPECT_EQ(t.storage.result, "PASS");
  EXPECT_EQ(t.usb_failed, 1);
  EXPECT_EQ(t.usb_failed_ports, "");
  ASSERT_EQ(t.external_tests.size(), 1u);
  EXPECT_EQ(t.external_tests[0].details, "2400 rpm");
  std::string hash;
  // The expected hash is built from the fixed date, the server's own DMI serial OWN123 and the
  // time cut to its first four characters: 14:37:22 becomes 14:3. So it depends on the host's
  // identity, not on the exported system.
  ComputeShortHash("11/30/2024 OWN123 14:3", &hash);
  EXPECT_EQ(t.testing_hash, hash);
}

TEST_F(SystemExport, OptionalGroupsOnlyWhenPresentOrEnabled) {
  std::string plain = Export(kExportXml, 0, "plain.xml");
  // With pricing off and no pictures or switch hardware, none of these groups appears at all.
  for (const char* absent : {"Pricing", "Pictures", "<Switch>", "Price_High"}) {
    EXPECT_EQ(plain.find(absent), std::string::npos) << absent;
  }
  options_.system_pricing = options_.drive_pricing = true;
  fixture_.sys.price_high = 250.5;
  fixture_.sys.testing.pictures = {"front.jpg", "back.jpg"};
  fixture_.drive.hw_type = 9;
  fixture_.drive.power_supplies = {{"PS1", "P-1", "450"}};
  std::string xml = Export(kExportXml, 0, "full.xml");
  EXPECT_EQ(Run({"xmllint", "--noout", "out/full.xml"}), 0);
  report_system_struct back;
  ReadSystemXml(xml, back);
  EXPECT_DOUBLE_EQ(back.price_high, 250.5);
  TestingStatus t;
  LoadTestingStatus(xml, t);
  EXPECT_EQ(t.pictures, (std::vector<std::string>{"front.jpg", "back.jpg"}));
  // Setting hw_type 9 on the drive brings out the Switch component and a power-supply group. Only
  // price_high is set, and the average is then printed as 0.000000.
  for (const char* present : {"        <Type>Switch</Type>", "    <Switch>", "    <PowerSupply_1>",
                              "<SN>PS1</SN>", "<Watts>unknown</Watts>", "<PowerSupply_Qty>1</PowerSupply_Qty>",
                              "<Price_Average>0.000000</Price_Average>"}) {
    EXPECT_NE(xml.find(present), std::string::npos) << present;
  }
}

TEST_F(SystemExport, FieldRenderingsByStyle) {
  // Each case shows one style's rule. In XML, characters that are not letters or digits become
  // underscores and a leading digit gets an underscore prefix. An empty name or unknown style 7
  // writes an error line. Text pads or cuts the name to its width: 25 characters gives "A very
  // long field name of". CSV doubles inner quotes, and the comma style drops CR LF and ends with a
  // comma. Several fields in XML sit inside ITEM, and in HTML widths 4 and 10 become 62 and 110.
  struct Case {
    std::vector<std::string> names, values;
    std::vector<int> widths;
    int style;
    const char* expected;
  } cases[] = {
      {{"System Serial Number"}, {"a<b&c"}, {32}, kExportXml, "        <System_Serial_Number>a_b_c</System_Serial_Number>\n"},
      {{"1st (x)=\"y\"/z"}, {"v"}, {32}, kExportXml, "        <_1st__x___y__z>v</_1st__x___y__z>\n"},
      {{""}, {"v"}, {32}, kExportXml, "<Format_BIOS_Data: Bad type - catagory>\n"},
      {{"Name"}, {"v"}, {32}, 7, "Format_BIOS_Data: Bad type 7\n"},
      {{"A very long field name of thirty"}, {"v"}, {25}, kExportText, "    A very long field name of : v\n"},
      {{"Short"}, {"v"}, {8}, kExportText, "    Short    : v\n"},
      {{"Name"}, {"a,\"b\""}, {32}, kExportCsv, "Name,\"a,\"\"b\"\"\"\n"},
      {{"Name"}, {"a\r\nb"}, {32}, kExportComma, "ab,"},
      {{"Name"}, {"a<b"}, {32}, kExportComponents, "        <component name =\"Name\" type=\"string\">a_b</component>\n"},
      {{"A", "B"}, {"1", "2<"}, {4, 10}, kExportXml, "        <ITEM>\n        <A>1</A>\n        <B>2_</B>\n        </ITEM>\n"},
      {{"A", "B"}, {"1", "2<"}, {4, 10}, kExportHtml,
       "    <tr>\n      <td width=\"62\">1</td>\n      <td width=\"110\">2&lt;</td>\n    </tr>\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    Format_BIOS_Data(out, c.names, c.values, c.widths, c.style);
    EXPECT_EQ(out, c.expected) << c.names[0] << " style " << c.style;
  }
}

TEST(FormatCapacityTest, UnitsAndFractionModes) {
  struct Case {
    uint64_t bytes;
    int mode;
    bool space;
    const char* expected;
  } cases[] = {
      {500000, 0, false, "500KB"},          {1000000, 0, false, "1000KB"},     {2000000, 0, false, "2MB"},
      {1500000000, 0, false, "1.5GB"},      {1960000000000, 0, false, "2TB"}, {0, 0, false, "0KB"},
      {1100000000, 0, false, "1GB"},        {1250000000, 1, false, "1.25GB"},  {1100000000, 1, false, "1GB"},
      {1000000000, 2, false, "1000.0MB"},   {3000000000, 2, true, "3.0 GB"},   {1234567890123, 3, false, "1.23TB"},
      {2500000000000000, 0, true, "2.5 PB"}, {3000000000000000000, 0, false, "3EB"},
  };
  // Examples across modes: 1000000 stays 1000KB but 2000000 is 2MB, and 1.1GB shows as 1GB in
  // modes 0 and 1 while 1.5GB and 1.25GB keep their fractions. Mode 2 always shows one decimal
  // (1000.0MB) and mode 3 two (1.23TB). The space flag inserts a space before the unit.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCapacity(c.bytes, c.mode, c.space), c.expected) << c.bytes << " mode " << c.mode;
  }
}

TEST_F(SystemExport, OwnIdentityFollowsTheMakerRules) {
  struct Case {
    const char *vendor, *name, *version, *sku;
    bool no_mfg;
    const char *expected_name, *expected_version;
    std::vector<const char*> log_lines;
  } cases[] = {
      {"LENOVO", "20L5CTO1WW", "ThinkPad T480", "LENOVO_MT_20L5", false, "ThinkPad T480", "20L5CTO1WW",
       {"lenovo preswap data: Name = 20L5CTO1WW", "lenovo swap ProductName and Version\n"}},
      {"LENOVO", "20L5CTO1WW", "None", "LENOVO_MT_20L5_BU_ThinkPad T480", false, "ThinkPad T480",
       "20L5CTO1WW", {"lenovo preswap data2: Name = 20L5CTO1WW", "lenovo move ProductName into Version then extract SKU\n"}},
      {"LENOVO", "ThinkCentre M720", "ThinkCentre", "Think", false, "ThinkCentre M720", "ThinkCentre", {}},
      {"Dell Inc.", " Dell Inc. Latitude 5490 ", "A01", "0817", true, "Latitude 5490", "A01",
       {"StringTweak_NoMfgInModel\n"}},
      {"Dell Inc.", "Latitude 5490", "A01", "0817", false, "Latitude 5490", "A01", {}},
  };
  // For the first vendor, a model-code product name with a family name in version is swapped with
  // it, and a version of None makes the name come from the text after _BU_ in the SKU. The third
  // case shows no swap when the name already reads as a family name. With no_mfg, a leading vendor
  // name and surrounding spaces are stripped.
  for (const Case& c : cases) {
    UpdateProductSettings([&](ProductSettings& p) { p.no_mfg_in_model = c.no_mfg ? 1 : 0; });
    ::remove(kLogPath);
    WriteDmi({{"sys_vendor", c.vendor},
              {"product_name", c.name},
              {"product_version", c.version},
              {"product_sku", c.sku},
              {"product_serial", "SN9 \n"},
              {"chassis_type", "10\n"}});
    const report_system_struct& own = OwnSystem();
    EXPECT_EQ(own.product_name, c.expected_name) << c.name;
    EXPECT_EQ(own.version_text, c.expected_version) << c.name;
    // The serial SN9 \n is trimmed to SN9, and chassis_type 10 is expected to read as Notebook.
    EXPECT_EQ(own.serial_number, "SN9");
    EXPECT_EQ(own.chassis_type, "Notebook");
    std::string log = ReadFile(kLogPath);
    EXPECT_NE(log.find("\n\nSystem Summary\n-----------------------------\n"), std::string::npos);
    EXPECT_NE(log.find(FormatText("%-20s: %s\n", "Product Name", c.expected_name)), std::string::npos) << log;
    for (const char* line : c.log_lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_F(SystemExport, OwnSystemDocumentHasTheServerAsProduct) {
  WriteDmi({{"sys_vendor", "ZPX"}, {"product_name", "Bench Host"}, {"product_serial", "OWN123"}});
  // kOwnSystem describes the host the server runs on, with fixed product and version strings and
  // the serial from DMI; an index of 3 gives an empty string.
  std::string text = FormatBiosInformation(nullptr, kOwnSystem, "", kExportXml, 0);
  EXPECT_NE(text.find("<Product>ZPX Benchlink Server</Product>"), std::string::npos);
  EXPECT_NE(text.find("<Version>14.2.0b</Version>"), std::string::npos);
  EXPECT_NE(text.find("<System_Serial_Number>OWN123</System_Serial_Number>"), std::string::npos);
  EXPECT_EQ(FormatBiosInformation(nullptr, 3, "", kExportXml, 0), "");
}

TEST_F(SystemExport, DeviceInfoMatchesItsGoldenBytes) {
  ASSERT_TRUE(WriteDeviceInfoXml("devices", fixture_.drive, fixture_.sys, "Passed!"));
  std::string bytes = ReadFile("devices/S3Z9NB0K.xml");
  if (std::getenv("HB_UPDATE_GOLDEN") != nullptr) fs::SaveFile(kGolden + "deviceinfo.xml", bytes);
  std::string golden;
  ASSERT_TRUE(fs::ReadFile(kGolden + "deviceinfo.xml", golden));
  EXPECT_EQ(bytes, golden);
  // Only a status of Run Passed! maps to PASS; Destroyed! and Repurposed! give FAIL, and Running
  // gives STARTED.
  for (const auto& [status, result] : std::vector<std::pair<std::string, std::string>>{
           {"Run Passed!", "PASS"}, {"Destroyed!", "FAIL"}, {"Repurposed!", "FAIL"}, {"Running", "STARTED"}}) {
    EXPECT_NE(FormatDeviceInfoXml(fixture_.drive, fixture_.sys, status)
                  .find("  <ErasureResults>" + result + "</ErasureResults>\n"),
              std::string::npos)
        << status;
  }
}

TEST_F(SystemExport, UnwritableFilesAreLoggedAndFailAndSerialsMakeSafeNames) {
  // blocker is a regular file, so no path under it can be created; both the fresh and the
  // appending export fail and log the path.
  WriteFile("blocker", "x");
  ReportCollection collection;
  collection.systems.push_back(std::make_unique<report_system_struct>(fixture_.sys));
  EXPECT_FALSE(Export_BIOS_Information(&collection, 1, "blocker/sysinfo.xml", "", true, kExportXml, 0));
  EXPECT_FALSE(Export_BIOS_Information(&collection, 1, "blocker/sysinfo.xml", "", false, kExportXml, 0));
  EXPECT_NE(ReadFile(kLogPath).find("can not write blocker/sysinfo.xml"), std::string::npos);
  // With a writable folder, slashes in the serial become underscores while the dots stay, so
  // ../x/y is written as .._x_y.xml inside devices.
  fixture_.drive.serial = "../x/y";
  EXPECT_FALSE(WriteDeviceInfoXml("blocker", fixture_.drive, fixture_.sys, ""));
  ASSERT_TRUE(WriteDeviceInfoXml("devices", fixture_.drive, fixture_.sys, ""));
  EXPECT_TRUE(fs::Exists("devices/.._x_y.xml"));
  EXPECT_EQ(ExportFileName("sysinfo_", "a/b\\c"), "sysinfo_a_b_c.xml");

  // The first call starts the file and the second, with false, appends, so the file holds the same
  // text twice.
  EXPECT_TRUE(Export_BIOS_Information(&collection, 1, "out/twice.txt", "", true, kExportText, 0, options_));
  std::string once = ReadFile("out/twice.txt");
  EXPECT_TRUE(Export_BIOS_Information(&collection, 1, "out/twice.txt", "", false, kExportText, 0, options_));
  EXPECT_EQ(ReadFile("out/twice.txt"), once + once);
}

}  // namespace
