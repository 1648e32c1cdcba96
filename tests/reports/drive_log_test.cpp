// Reading device logs into device records: the server's own logs field by field, and the
// labelled lines, result words, reasons and SMART table of client logs.
#include "reports/drive_log.h"

#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/temp_folder.h"

namespace {

// Separates the blocks after the device information, while the start banner uses 66 '=' instead.
const std::string kSep(76, '=');

// A client log (LF form) with the parts only clients write.
std::string ClientLog(const std::string& results = " Erasure Results : DoD 5220.22-M Passed!\n") {
  // The results line is the only part a caller replaces. "Model" after the first 76-'=' separator
  // checks that labels are read only before it.
  return std::string(66, '=') + "\n" +
         "            Data Erasure Started  11/30/2024 at 23:58:01\n"
         "            Mervox  v9.1.4\n" +
         std::string(66, '=') + "\n\n" +
         "Device Information:\n"
         "    HW Type           : 3\n"
         "    Manufacturer      : Seagate\n"
         "    Model             : ST500LM021-1KJ152\n"
         "    Serial Number     : ST50_A_B_C_D_E_F_G_W62F9XYZ\n"
         "    Serial Number Alt : ALT-1\n"
         "    Firmware          : 0001SDM1\n"
         "    Microcode         : MC-7\n"
         "    Capacity          : ? GB\n"
         "    Block Size        : 512 bytes\n"
         "    Max LBA           : 976773167\n"
         "    NAA WWN           : 5000c500a1b2c3d4\n"
         "    Drive RPM         : 7200\n"
         "    Form Factor       : 2.5 inch\n"
         "    Device Type       : SATA HDD\n"
         "    Method            : DoD 5220.22-M\n"
         "    Rule              : Partial Drive\n"
         "    Rule_Comment      : Operator asked\n"
         "    Rule_Plan         : Plan B\n"
         "    ATA Version       : 8\n"
         "    Health Score      : 87\n"
         "    Grade             : B\n"
         "    Erasure Plan      : B] Overwrite 3 passes\n"
         "    Glist Count       : start 12  /  end -1\n"
         "    Power on Hrs      : 15432\n"
         "    Uncorrectable     : 2\n"
         "    SSD Life          : 97\n"
         "    BAD LBA LIST      : 2  1234567 2345678\n"
         "    Operator          : jdoe\n"
         "    FlexString2       : Pallet 9\n"
         "    Price High        : 42.50\n"
         "    System Info File  : ..\\..\\secret\\sysinfo_PC77.dat\n"
         "\n"
         "User Fields: C:\\Templates\\intake.usr\n"
         "    Lot                  : L-1\n"
         "    Docs\\notes.txt        : checked\n"
         "System Information:\n"
         "    System Manufacturer  : Dell Inc.\n"
         "    System Serial Number : PC77\n" +
         kSep + "\n" +
         "    Secure Overwrite Title\n" +
         kSep + "\n" +
         "    Model             : after the separator, never read\n"
         "    Reason : Unreadable Blk - 55 sectors\n"
         "    Reason : Verify will be done at a later time.\n"
         "    Reason : Spindle noise\n" +
         kSep + "\n" +
         "           D e v i c e    S m a r t    A n a l y s i s\n"
         "ID  ATTRIBUTE NAME          FLAG VALUE WORST THRESH   RAW0  \n"
         "-----------------------------------------------------------\n"
         "  5 Reallocated  a b c 0 1 0 9.5 Reallocated_Sector\n"
         "  9 Power_On     a b c 0 2 1 10.0 Power_On_Hours\n"
         "  0 Bogus        a b c 0 0 0 1.0 Nothing\n"
         "194 Temperature  a b c 0 0 2a 1.0 Temp\n"
         "\n" +
         kSep + "\n" + results +
         "                   12/01/2024 at 01:10:11 in 1 hrs 12 min = 1:12 (hr:min)\n" +
         kSep + "\n" +
         "    Reason : Offline timeout on pass 2\n"
         "ShortReason : Failed Read\n" +
         kSep + "\n" +
         "Printed Label\n"
         "KQR TOOLS CERTIFICATE OF COMPLIANCE\n"
         "    Status : Verified Clean\n"
         "HASH: abc\n";
}

// Returns the first note of the kind, or null. The pointer stays valid only while notes is not
// changed.
const LogNote* FindNote(const std::vector<LogNote>& notes, int kind) {
  for (const LogNote& n : notes) {
    if (n.kind == kind) return &n;
  }
  return nullptr;
}

// The server's own format round-trips: the body comes from the sample content, and the
// certification lines are computed over that body.
TEST(DriveLogTest, ServerLogReadsBackFieldByField) {
  DeviceLogContent c = SampleLogContent();
  std::string body = FormatDeviceLogBody(c);
  std::string log = body + FormatCertificationLines(body);
  report_device_struct d;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(log, false, d, notes));
  EXPECT_EQ(d.start_date, "03/14/2025");
  EXPECT_EQ(d.start_time, "09:26:53");
  EXPECT_EQ(d.software_version, "v14.2.0b");
  EXPECT_EQ(d.manufacturer, "SanDisk");
  EXPECT_EQ(d.model, "DA4064");
  EXPECT_EQ(d.serial, "SN7733101");
  EXPECT_EQ(d.firmware, "FW1.2");
  EXPECT_EQ(d.capacity, "64 GB");
  EXPECT_EQ(d.device_type, "eMMC Internal Flash");
  EXPECT_EQ(d.method, "NIST 800-88 rev 1 Clear (Chromebook)");
  EXPECT_EQ(d.erasure_plan, "E] Perform two PowerWash erasures.");
  EXPECT_EQ(d.glist_start, "0");
  EXPECT_EQ(d.glist_end, "0");
  EXPECT_EQ(d.power_on_hours, 1200);
  EXPECT_EQ(d.operator_name, "maria");
  EXPECT_EQ(d.system_name, "Bench 3");
  EXPECT_EQ(d.location1, "Building A");
  EXPECT_EQ(d.location2, "Row 7");
  EXPECT_EQ(d.system_info_file, "sysinfo_5CD1234XYZ.xml");
  EXPECT_EQ(d.asset_id, "AS-991");
  EXPECT_EQ(d.sys_serial, "5CD1234XYZ");
  EXPECT_EQ(d.chassis_type, "Notebook");
  EXPECT_EQ(d.sys_manufacturer, "Acer");
  EXPECT_EQ(d.sys_model, "Chromebook 314");
  EXPECT_EQ(d.sys_sku, "NX.ABC");
  EXPECT_EQ(d.sys_version, "Rev 1");
  EXPECT_EQ(d.sys_memory, "4 GB");
  EXPECT_EQ(d.bios_date, "01/05/2024");
  EXPECT_EQ(d.bios_version, "Google_1.2");
  EXPECT_EQ(d.result_text, "PASSED");
  EXPECT_EQ(d.result_code, 1);
  EXPECT_EQ(d.end_date, "03/14/2025");
  EXPECT_EQ(d.end_time, "10:01:07");
  // Start 09:26:53 to end 10:01:07 is 34 minutes 14 seconds, or about 0.5706 hours.
  EXPECT_NEAR(d.duration_hours, 34 / 60.0 + 14 / 3600.0, 1e-9);
  // The location lines of the server's own logs read as further user fields.
  ASSERT_EQ(d.user_field_count, 6);
  EXPECT_EQ(d.user_fields[0].name, "Lot Number");
  EXPECT_EQ(d.user_fields[0].value, "L-42");
  EXPECT_EQ(d.user_fields[1].name, "Customer");
  EXPECT_EQ(d.user_fields[1].value, "Acme");
  EXPECT_EQ(d.user_fields[2].name, "Location");
  EXPECT_EQ(d.user_fields[3].name, "System Name");
  EXPECT_EQ(d.user_fields[5].value, "Row 7");
  const LogNote* plan = FindNote(notes, kNotePlan);
  ASSERT_NE(plan, nullptr);
  // The plan note is the method and the erasure plan joined by " -> ".
  EXPECT_EQ(plan->text, "NIST 800-88 rev 1 Clear (Chromebook) -> E] Perform two PowerWash erasures.");
  EXPECT_FALSE(d.label_printed);
}

TEST(DriveLogTest, ClientLogLabelsReasonsAndSmartTable) {
  report_device_struct d;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(ClientLog(), false, d, notes));
  EXPECT_EQ(d.hw_type, 3);
  // Per the inline comment, "ST50" matches the model's first four letters and there are eight '_',
  // so only "W62F9XYZ" after the last one is kept.
  EXPECT_EQ(d.serial, "W62F9XYZ");  // more than seven "_" and the model's first four letters
  EXPECT_EQ(d.serial_alt, "ALT-1");
  EXPECT_EQ(d.model, "ST500LM021-1KJ152");
  // The Microcode line "MC-7" wins over the Firmware line "0001SDM1".
  EXPECT_EQ(d.firmware, "MC-7");
  // A "? GB" capacity reads as "Unknown", and the next check shows "512 bytes" loses its unit.
  EXPECT_EQ(d.capacity, "Unknown");
  EXPECT_EQ(d.block_size, "512");
  EXPECT_EQ(d.max_lba, 976773167u);
  EXPECT_EQ(d.wwn, "5000c500a1b2c3d4");
  EXPECT_EQ(d.rpm, "7200");
  EXPECT_EQ(d.form_factor, "2.5 inch");
  EXPECT_EQ(d.rule, "Partial Drive");
  EXPECT_EQ(d.ata_version, 8);
  EXPECT_EQ(d.health_score, "87");
  EXPECT_EQ(d.grade, "B");
  // With an ATA version and a health score of 87, the fallback position is 500 - 87 = 413, the
  // same value the grade-file test expects.
  EXPECT_EQ(d.grade_index, 500 - 87);
  EXPECT_EQ(d.glist_start, "12");
  // An end count of -1 reads as "N/A".
  EXPECT_EQ(d.glist_end, "N/A");
  EXPECT_EQ(d.power_on_hours, 15432);  // the label wins over SMART attribute 9
  EXPECT_EQ(d.uncorrectable, 2);
  EXPECT_EQ(d.ssd_life, 97);
  // In "2  1234567 2345678" the leading 2 is skipped, so the first listed address is 1234567.
  EXPECT_EQ(d.first_bad_lba, "1234567");
  EXPECT_EQ(d.flex[1], "Pallet 9");
  EXPECT_DOUBLE_EQ(d.price_high, 42.5);
  // The path "..\\..\\secret\\sysinfo_PC77.dat" is reduced to "sysinfo_PC77" plus ".xml".
  EXPECT_EQ(d.system_info_file, "sysinfo_PC77.xml");  // base name, ".xml" forced
  EXPECT_EQ(d.software_version, "v9.1.4");
  EXPECT_EQ(d.result_text, "PASSED");
  EXPECT_EQ(d.end_date, "12/01/2024");
  EXPECT_NEAR(d.duration_hours, 1.2, 1e-9);
  // Status and the printed-label flag come from the trailing "Printed Label" block.
  EXPECT_EQ(d.external_status, "Verified Clean");
  EXPECT_TRUE(d.label_printed);
  EXPECT_FALSE(d.uploaded);
  EXPECT_FALSE(d.system_label_printed);

  // The label "Docs\\notes.txt" is cut to "notes", and the template path on the "User Fields:"
  // line is not a field.
  ASSERT_EQ(d.user_field_count, 2);
  EXPECT_EQ(d.user_fields[1].name, "notes");
  EXPECT_EQ(d.user_fields[1].value, "checked");

  // Reasons: mapped, the deferred-verify line skipped, the offline line after the results
  // skipped; only those before the results become notes.
  std::vector<std::string> warnings;
  for (const LogNote& n : notes) {
    if (n.kind == kNoteWarning) warnings.push_back(n.text);
  }
  // Three reasons come before the results and two warnings remain, with the deferred-verify reason
  // dropped.
  EXPECT_EQ(warnings, (std::vector<std::string>{"Failed Read", "Spindle noise"}));
  // short_reason is the last warning, not the "ShortReason : Failed Read" line that comes after
  // the results.
  EXPECT_EQ(d.short_reason, "Spindle noise");
  const LogNote* rule = FindNote(notes, kNoteRule);
  ASSERT_NE(rule, nullptr);
  // The Rule, Rule_Comment and Rule_Plan values are joined with newlines.
  EXPECT_EQ(rule->text, "Partial Drive\nOperator asked\nPlan B");

  // The row for attribute 0 is dropped. In the kept rows, "0 1 0" gives 0x10000, "0 2 1" gives
  // 0x20001 and "0 0 2a" gives 0x2A, read as hex with the middle number above the low 16 bits.
  ASSERT_EQ(d.smart.size(), 3u);
  EXPECT_EQ(d.smart[0].attribute, 5);
  EXPECT_EQ(d.smart[0].raw, 0x10000u);
  EXPECT_EQ(d.smart[1].attribute, 9);
  EXPECT_EQ(d.smart[1].raw, 0x20001u);
  EXPECT_EQ(d.smart[2].attribute, 194);
  EXPECT_EQ(d.smart[2].raw, 0x2Au);
}

// Errors outranks Passed, giving "Inspection Required", and "Complete_" counts as PASSED. Offline
// and Aborted make the whole log rejected.
TEST(DriveLogTest, ResultWordsDecideInTableOrder) {
  struct Case {
    const char* results;
    bool taken;
    const char* text;
    int code;
  } cases[] = {
      {" Erasure Results : M Passed! Errors!\n", true, "Inspection Required", 2},
      {" Erasure Results : M Complete_\n", true, "PASSED", 1},
      {" Erasure Results : M Failed!\n", true, "FAILED", 2},
      {" Erasure Results : M Destroyed!\n", true, "Destroyed", 2},
      {" Erasure Results : M Repurposed!\n", true, "Repurposed", 2},
      {" Erasure Results : M Offline!\n", false, "", 0},
      {" Erasure Results : M Aborted!\n", false, "", 0},
  };
  for (const Case& c : cases) {
    report_device_struct d;
    std::vector<LogNote> notes;
    std::string log = ClientLog(c.results);
    // The trailing blocks of the fixture hold no result words of their own.
    EXPECT_EQ(ParseDriveLog(log, false, d, notes), c.taken) << c.results;
    if (!c.taken) continue;
    EXPECT_EQ(d.result_text, c.text) << c.results;
    EXPECT_EQ(d.result_code, c.code) << c.results;
  }
}

// With no results and no end-time line, a log is refused unless partial logs are asked for. A
// finished log is refused when partial logs are asked for.
TEST(DriveLogTest, UnfinishedLogsAreTakenOnlyWhenAskedFor) {
  std::string log = ClientLog("");
  // Cuts everything from the end-time line onward, so no finish block remains.
  log.erase(log.find("                   12/01/2024"));
  report_device_struct d;
  std::vector<LogNote> notes;
  EXPECT_FALSE(ParseDriveLog(log, false, d, notes));
  report_device_struct partial;
  EXPECT_TRUE(ParseDriveLog(log, true, partial, notes));
  EXPECT_EQ(partial.result_text, "Partial");
  EXPECT_EQ(partial.result_code, 0);
  report_device_struct finished;
  EXPECT_FALSE(ParseDriveLog(ClientLog(), true, finished, notes));
}

TEST(DriveLogTest, StartMarkerMustLieInFirst200Bytes) {
  report_device_struct d;
  std::vector<LogNote> notes;
  // The "Data Erasure Started" words begin at offset 79 of the fixture, which puts them at 179
  // with 100 spaces and at 269 with 190.
  EXPECT_FALSE(ParseDriveLog(std::string(190, ' ') + ClientLog(), false, d, notes));
  EXPECT_TRUE(ParseDriveLog(std::string(100, ' ') + ClientLog(), false, d, notes));
}

TEST(DriveLogTest, LabelsNeedDeviceInformationAndItsSeparator) {
  std::string log = ClientLog();
  // Breaking the header keeps the log accepted but drops every label. This leaves empty model and
  // serial, "Unknown" method and the "sysinfo_dummy.xml" default.
  log.replace(log.find("Device Information:"), 19, "Device Informatio :");
  report_device_struct d;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(log, false, d, notes));
  EXPECT_EQ(d.model, "");
  EXPECT_EQ(d.serial, "");
  EXPECT_EQ(d.method, "Unknown");
  EXPECT_EQ(d.system_info_file, "sysinfo_dummy.xml");

  // A value never runs past its line: an empty label leaves the field empty.
  std::string empty = ClientLog();
  empty.replace(empty.find("    Operator          : jdoe"), 27, "    Operator          :");
  report_device_struct e;
  ASSERT_TRUE(ParseDriveLog(empty, false, e, notes));
  EXPECT_EQ(e.operator_name, "");
  EXPECT_EQ(e.flex[1], "Pallet 9");
}

TEST(DriveLogTest, MissingDeviceGetsItsPlanAndMethodTitleDefault) {
  std::string log = ClientLog();
  // Removes the whole 38-character Method line, so the method falls back to the title line after
  // the first separator.
  log.replace(log.find("    Method            : DoD 5220.22-M\n"), 38, "");
  report_device_struct d;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(log, false, d, notes));
  EXPECT_EQ(d.method, "Secure Overwrite Title");

  std::string missing = ClientLog();
  // The first match is the Method line, because the results line has " Passed!" after the method.
  // The 13-character replacement keeps its newline.
  missing.replace(missing.find("DoD 5220.22-M\n"), 13, "Missing Drive");
  report_device_struct m;
  notes.clear();
  ASSERT_TRUE(ParseDriveLog(missing, false, m, notes));
  EXPECT_EQ(m.erasure_plan, "E] Device never detected");
  EXPECT_EQ(FindNote(notes, kNotePlan)->text, "Missing Drive -> E] Device never detected");
}

}  // namespace

namespace {

// Thirteen fields are written but only twelve are kept, and the body is read without certification
// lines.
TEST(DriveLogTest, AtMostTwelveUserFieldsAreKept) {
  DeviceLogContent c = SampleLogContent();
  c.user_fields.clear();
  for (int i = 1; i <= 13; ++i) c.user_fields.push_back({"Field " + std::to_string(i), "v"});
  std::string body = FormatDeviceLogBody(c);
  report_device_struct d;
  std::vector<LogNote> notes;
  ASSERT_TRUE(ParseDriveLog(body, false, d, notes));
  ASSERT_EQ(d.user_field_count, 12);
  // The written fields fill the slots first, so the twelfth is "Field 12" and the location lines
  // that would follow are cut off.
  EXPECT_EQ(d.user_fields[11].name, "Field 12");
}

}  // namespace
