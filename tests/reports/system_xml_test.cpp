// Reading the system XML into a system record, in both device-list layouts.
#include "reports/system_xml.h"

#include "reports/component_types.h"
#include "support/temp_folder.h"
#include "sysinfo_fixture.h"

namespace {

// Checks the structured layout end to end with default options: every scalar field, the user-field
// array, and the component list in document order.
TEST(SystemXmlTest, StructuredDocumentFieldByField) {
  report_system_struct s;
  ReadSystemXml(kStructuredSysinfo, s);
  EXPECT_EQ(s.image_file, "win11.wim");
  EXPECT_EQ(s.image_script, "deploy.cmd");
  EXPECT_EQ(s.product, "Mervox");
  EXPECT_EQ(s.version, "9.1.4");
  EXPECT_EQ(s.date, "11/30/2024");
  EXPECT_EQ(s.time, "23:50:00");
  EXPECT_EQ(s.system_name, "Bench 3");
  EXPECT_EQ(s.location2, "Row 7");
  EXPECT_EQ(s.operator_name, "jdoe");
  // ASSERT rather than EXPECT, so a wrong count stops the test before the indexed reads of
  // user_fields below.
  ASSERT_EQ(s.user_field_count, 2);
  EXPECT_EQ(s.user_fields[0].type, 0x1Au);
  EXPECT_EQ(s.user_fields[0].name, "Lot");
  EXPECT_EQ(s.user_fields[1].type, 16u);
  EXPECT_EQ(s.user_fields[1].value, "Acme");
  EXPECT_EQ(s.asset_id, "AS-1");
  EXPECT_EQ(s.chassis_type, "Notebook Portable");
  EXPECT_EQ(s.fallback_chassis_type, "Laptop");
  EXPECT_EQ(s.manufacturer, "Dell Inc.");
  EXPECT_EQ(s.product_name, "Latitude 5490");
  EXPECT_EQ(s.sku, "0817");
  EXPECT_EQ(s.uuid, "4c4c4544-0031");
  EXPECT_EQ(s.version_text, "A01");
  EXPECT_EQ(s.serial_number, "PC77");
  EXPECT_EQ(s.mac_address, "AA:BB:CC:DD:EE:FF");
  EXPECT_EQ(s.memory, "16 GB");
  EXPECT_EQ(s.memory_details, "16 GB 2400 (2 units)");
  EXPECT_EQ(s.processor, "Intel Core i5-8350U");
  EXPECT_EQ(s.keyboard, "US");
  EXPECT_EQ(s.display_resolution, "1920x1080");
  EXPECT_EQ(s.display_size, "14.1");
  EXPECT_TRUE(s.bluetooth);
  EXPECT_FALSE(s.fingerprint);
  EXPECT_EQ(s.original_product_key, "ABCDE-12345");
  // The prices are parsed from text into doubles, so EXPECT_DOUBLE_EQ allows a few units of
  // rounding instead of requiring exact equality.
  EXPECT_DOUBLE_EQ(s.price_high, 250.5);
  EXPECT_DOUBLE_EQ(s.price_low, 100);
  EXPECT_DOUBLE_EQ(s.mb_price_high, 40);
  EXPECT_EQ(s.optical, "HL DVD+-RW (GU90N)");

  // The separate count fields must agree with the vector: seven components in all, with one
  // processor and one memory entry among them.
  ASSERT_EQ(s.components.size(), 7u);
  EXPECT_EQ(s.component_count, 7);
  EXPECT_EQ(s.processor_count, 1);
  EXPECT_EQ(s.memory_count, 1);
  const Component& cpu = s.components[0];
  EXPECT_EQ(cpu.type, 1);
  EXPECT_EQ(cpu.manufacturer, "Intel");
  EXPECT_EQ(cpu.model, "Core i5-8350U");
  EXPECT_EQ(cpu.speed, "1700");
  EXPECT_EQ(cpu.cores, "4");
  EXPECT_EQ(cpu.quantity, 1);
  // The memory entry's quantity of 2 comes from the document, not from the description. With
  // default options the description ends at the model, and the rereading at the end shows the
  // serial being added.
  const Component& mem = s.components[1];
  EXPECT_EQ(mem.type, 2);
  EXPECT_EQ(mem.quantity, 2);
  EXPECT_EQ(mem.description, "8 GB (2400 MHz) Samsung M471A1K43CB1");
  EXPECT_EQ(s.components[2].type, 29);
  EXPECT_EQ(s.components[2].description, "SMP DELL 7FHHV ( 42000 / 39000) 92 pcnt A");
  // The battery line also produces a record in batteries, and its health is read as a number from
  // the description, so "92 pcnt" gives 92.
  ASSERT_EQ(s.batteries.size(), 1u);
  EXPECT_EQ(s.batteries[0].chemistry, "LiP");
  EXPECT_EQ(s.batteries[0].health, 92);
  EXPECT_EQ(s.components[3].type, 40);
  EXPECT_EQ(s.components[4].type, 9);
  EXPECT_EQ(s.components[4].description, "Intel UHD Graphics 620");
  EXPECT_EQ(s.components[5].type, 33);
  EXPECT_EQ(s.components[5].description, "Integrated Webcam");
  // An entry whose tag the type table does not know is kept with kUnknownComponentType; it is
  // counted in the seven, not dropped.
  EXPECT_EQ(s.components[6].type, kUnknownComponentType);

  // Options take effect during parsing, so a fresh record is read. Only the memory description
  // changes, gaining the " SN S123" suffix.
  SystemXmlOptions with_serials;
  with_serials.memory_serial_numbers = true;
  report_system_struct t;
  ReadSystemXml(kStructuredSysinfo, t, with_serials);
  EXPECT_EQ(t.components[1].description, "8 GB (2400 MHz) Samsung M471A1K43CB1 SN S123");
}

// In the one-line layout each device is one text line that the reader splits. "2 @ " becomes
// quantity 2, and the memory line is split into size, speed, maker, model and serial.
TEST(SystemXmlTest, OneLineLayoutSplitsQuantityMemoryAndBattery) {
  std::string xml =
      "<Other_Devices>\n"
      "<Processor>2 @ Intel Xeon E5-2620</Processor>\n"
      "<Memory>8 GB (2666) Micron MTA9ASF1G72 SN 1234</Memory>\n"
      "<Battery>45N1234 (Li-ion) 88 pcnt health C</Battery>\n"
      "<Video_Adapter>Matrox G200</Video_Adapter>\n"
      "</Other_Devices>\n"
      "<Devices><Modem>ignored list</Modem></Devices>\n";
  report_system_struct s;
  s.memory = "8 GB";
  ReadSystemXml(xml, s);
  // There are four components, one per Other_Devices line; the Modem inside Devices is not added
  // when Other_Devices is present.
  ASSERT_EQ(s.components.size(), 4u);
  EXPECT_EQ(s.components[0].quantity, 2);
  EXPECT_EQ(s.components[0].description, "Intel Xeon E5-2620");
  const Component& mem = s.components[1];
  EXPECT_EQ(mem.size, "8 GB");
  EXPECT_EQ(mem.speed, "2666");
  EXPECT_EQ(mem.manufacturer, "Micron");
  EXPECT_EQ(mem.model, "MTA9ASF1G72");
  EXPECT_EQ(mem.serial, "1234");
  ASSERT_EQ(s.batteries.size(), 1u);
  EXPECT_EQ(s.batteries[0].model, "45N1234");
  EXPECT_EQ(s.batteries[0].health, 88);
  EXPECT_EQ(s.batteries[0].grade, "C");
  // The Video_Adapter line has no "N @ " prefix, so its quantity is 1.
  EXPECT_EQ(s.components[3].quantity, 1);
}

// Forty-nine modems are written but only 48 are kept, so index 47 ("Modem 47") is the last one and
// "Modem 48" is dropped.
TEST(SystemXmlTest, DeviceListKeepsFirst48Components) {
  std::string xml = "<Devices>\n";
  for (int i = 0; i < 49; ++i) xml += "<Modem>Modem " + std::to_string(i) + "</Modem>\n";
  xml += "</Devices>\n";
  report_system_struct s;
  ReadSystemXml(xml, s);
  ASSERT_EQ(s.components.size(), 48u);
  EXPECT_EQ(s.components[47].description, "Modem 47");
}

// Each case supplies only the chassis tag, so the fallback must be derived from the chassis text.
// Unmatched or empty text, such as "Tower" or "", gives "Desktop".
TEST(SystemXmlTest, FallbackChassisIsDerivedWhenMissing) {
  struct Case {
    const char* chassis;
    const char* fallback;
  } cases[] = {{"Notebook Portable", "Laptop"}, {"Rack Mount Server", "Server"},
               {"Tower", "Desktop"},            {"Convertible", "Laptop"},
               {"", "Desktop"}};
  for (const Case& c : cases) {
    report_system_struct s;
    ReadSystemXml(std::string("<System_Chassis_Type>") + c.chassis + "</System_Chassis_Type>\n", s);
    EXPECT_EQ(s.fallback_chassis_type, c.fallback) << c.chassis;
  }
  // A fallback tag in the document is kept as given, even though "Tower" alone would derive
  // "Desktop".
  report_system_struct given;
  ReadSystemXml("<System_Chassis_Type>Tower</System_Chassis_Type>\n"
                "<System_FallbackChassis_Type>Server</System_FallbackChassis_Type>\n", given);
  EXPECT_EQ(given.fallback_chassis_type, "Server");
}

// The third argument is a buffer size: a limit of 4 keeps 3 characters. A 900-character value with
// a limit of 2000 still stops at 511, so the length is also capped. One leading line end is
// skipped and blanks are trimmed. A missing close tag reads to the end of the text, and a missing
// open tag gives "".
TEST(SystemXmlTest, TagValueSkipsOneLineEndTrimsAndCuts) {
  EXPECT_EQ(TagValue("<A>\n  x y  </A>", "<A>", 64), "x y");
  EXPECT_EQ(TagValue("<A>abcdef</A>", "<A>", 4), "abc");
  EXPECT_EQ(TagValue("<A>abc", "<A>", 64), "abc");
  EXPECT_EQ(TagValue("<B>abc</B>", "<A>", 64), "");
  EXPECT_EQ(TagValue("<A>" + std::string(900, 'v'), "<A>", 2000).size(), 511u);
}

// A temp folder is needed because a refused load writes HBserver.log into the current folder.
class TestingStatusTest : public TempFolderTest {};

TEST_F(TestingStatusTest, ReadsGradesConditionPicturesAndTests) {
  TestingStatus t;
  // LoadTestingStatus returns 1 when the status is loaded.
  ASSERT_EQ(LoadTestingStatus(kStructuredSysinfo, t), 1);
  EXPECT_EQ(t.functional_grade, "A");
  EXPECT_EQ(t.cosmetic_grade, "C");  // the condition's Grade wins
  ASSERT_EQ(t.condition.size(), 1u);
  EXPECT_EQ(t.condition[0].name, "Lid Scratches");
  EXPECT_EQ(t.condition[0].value, "None");
  EXPECT_EQ(t.pictures, (std::vector<std::string>{"p1.jpg"}));
  EXPECT_TRUE(t.keyboard.present);
  EXPECT_EQ(t.keyboard_bad_keys, 0);
  // Bad and undetected keys are counted separately: 0 bad and 3 undetected.
  EXPECT_EQ(t.keyboard_undetected_keys, 3);
  EXPECT_TRUE(t.usb.present);
  EXPECT_EQ(t.usb.result, "FAIL");
  EXPECT_EQ(t.usb_summary, "3 passed / 1 failed");
  EXPECT_EQ(t.usb_failed_ports, "2");
  EXPECT_TRUE(t.wifi.present);
  ASSERT_EQ(t.wifi_interfaces.size(), 1u);
  EXPECT_EQ(t.wifi_interfaces[0].name, "wlan0");
  EXPECT_EQ(t.wifi_interfaces[0].status, "up");
  EXPECT_TRUE(t.burn_in.present);
  ASSERT_EQ(t.burn_in_rows.size(), 2u);
  EXPECT_EQ(t.burn_in_rows[1].name, "RAM");
  EXPECT_EQ(t.burn_in_rows[1].duty_cycle, "50");
  ASSERT_EQ(t.external_tests.size(), 1u);
  EXPECT_EQ(t.external_tests[0].name, "Ports");
  EXPECT_FALSE(t.speaker.present);  // block without a result
  // The display block is not present either, so its flag stays false.
  EXPECT_FALSE(t.display.present);
  EXPECT_EQ(t.testing_hash, "0123456789abcd");
}

// With a live serial, the loader compares it with the document's serial, which is PC77, the same
// value as serial_number above. On a mismatch it returns 0, leaves the grades empty and appends
// the abort line to HBserver.log.
TEST_F(TestingStatusTest, LiveStatusRefusesAnotherSystemsDocument) {
  TestingStatus t;
  std::string live = "OTHER";
  EXPECT_EQ(LoadTestingStatus(kStructuredSysinfo, t, &live), 0);
  EXPECT_TRUE(t.functional_grade.empty());
  EXPECT_NE(ReadFile("HBserver.log").find("Serial number mismatch.  Aborting testing status load!\n"),
            std::string::npos);
  // The same record, loaded again with the matching serial, returns 1.
  live = "PC77";
  EXPECT_EQ(LoadTestingStatus(kStructuredSysinfo, t, &live), 1);
}

// Codes must be pairwise distinct; the nested loop checks all 39*38/2 = 741 pairs.
TEST(ComponentTypesTest, TableHas39RowsWithUniqueCodes) {
  int count = 0;
  const ComponentType* types = ComponentTypes(&count);
  ASSERT_EQ(count, 39);
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) EXPECT_NE(types[i].code, types[j].code);
  }
  EXPECT_STREQ(FindComponentType(38)->element_name, "Wifi");
  // Some rows have an empty short name, so a lookup can succeed and still give "".
  EXPECT_STREQ(FindComponentType(28)->short_name, "");
  EXPECT_EQ(ComponentCodeByElementName("Storage Controller"), 14);
  EXPECT_EQ(ComponentCodeByTag("DVD_Writer"), 6);
  // A tag not found in the table gives code 0.
  EXPECT_EQ(ComponentCodeByTag("Nothing"), 0);
}

}  // namespace
