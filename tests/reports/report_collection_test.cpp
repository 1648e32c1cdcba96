// Assembling collections from device logs and system XML files on disk.
#include "reports/report_collection.h"

#include "platform/fs.h"
#include "reports/drive_log.h"
#include "reports/log_verify.h"
#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/temp_folder.h"
#include "sysinfo_fixture.h"

namespace {

// Fixture whose helpers write signed device logs into logs/ and read back the note texts a device
// refers to.
class ReportCollectionTest : public TempFolderTest {
 protected:
  // Writes a certified server log into logs/ with the given serial, start and result.
  std::string WriteLog(const std::string& serial, const std::string& start_date,
                       const std::string& result_word = "Passed!",
                       const std::string& xml = "sysinfo_PC77.xml") {
    // Starts from the sample log and overrides only serial, start date, result word and system XML
    // name. The remaining fields, such as the PC77 system serial, stay shared by every log.
    DeviceLogContent c = SampleLogContent();
    c.serial = serial;
    c.start_date = start_date;
    c.result_word = result_word;
    c.system_info_file = xml;
    // Called on every WriteLog, so the folder may already exist.
    fs::CreateDirectories("logs");
    // A backslash separator is used deliberately: the first test expects log_path to keep
    // "logs\\SN1111111.log" exactly as passed in.
    std::string path = "logs\\" + DeviceLogFileName(serial);
    EXPECT_EQ(WriteDeviceLog(path, c), 1);
    return path;
  }

  // Turns a device's note indices into texts, skipping negative entries, which refer to no note.
  std::vector<std::string> NoteTexts(const ReportCollection& c, const report_device_struct& d) {
    std::vector<std::string> texts;
    for (int n : d.notes) {
      if (n >= 0) texts.push_back(c.notes[n].text);
    }
    return texts;
  }
};

// c.systems[0] is the summary and c.systems[1] the real system, filled from the log and from
// logs/sysinfo_PC77.xml, which the log names.
TEST_F(ReportCollectionTest, LogsAndSystemXmlAssembleFieldByField) {
  WriteFile("logs/sysinfo_PC77.xml", kStructuredSysinfo);
  ReportCollection c;
  // LoadDriveLog returns 1 when the log was added.
  ASSERT_EQ(LoadDriveLog(&c, WriteLog("SN1111111", "03/14/2025"), true), 1);
  ASSERT_EQ(c.systems.size(), 2u);
  const report_system_struct& s = *c.systems[1];
  EXPECT_EQ(s.serial, "PC77");
  EXPECT_EQ(s.result_text, "PASSED");
  EXPECT_EQ(s.date_text, "03/14/2025");
  EXPECT_EQ(s.manufacturer, "Dell Inc.");
  EXPECT_EQ(s.components.size(), 7u);
  EXPECT_EQ(s.testing.functional_grade, "A");
  ASSERT_EQ(s.devices.size(), 1u);
  const report_device_struct& d = *s.devices[0];
  EXPECT_EQ(d.serial, "SN1111111");
  EXPECT_TRUE(d.certified);
  EXPECT_FALSE(d.modified);
  // The device points back to its system and records that system's index in c.systems.
  EXPECT_EQ(d.system, &s);
  EXPECT_EQ(d.system_index, 1);
  EXPECT_EQ(d.log_path, "logs\\SN1111111.log");
  EXPECT_EQ(c.notes[d.plan_note].text,
            "NIST 800-88 rev 1 Clear (Chromebook) -> E] Perform two PowerWash erasures.");
  EXPECT_EQ(c.notes[d.plan_note].kind, kNotePlan);
  // A signed, unmodified log gets only the plan note: no tamper or not-certified warning.
  EXPECT_EQ(NoteTexts(c, d).size(), 1u);

  // The summary is a copy of the only system, with its own serial and device list.
  const report_system_struct& summary = *c.systems[0];
  EXPECT_EQ(summary.manufacturer, "Dell Inc.");
  EXPECT_EQ(summary.serial, "");
  EXPECT_EQ(summary.devices, s.devices);
  // FreeCollection keeps the summary slot (one system) but empties its device list and drops every
  // note, leaving the collection ready to load again.
  FreeCollection(&c);
  EXPECT_EQ(c.systems.size(), 1u);
  EXPECT_TRUE(c.notes.empty());
  EXPECT_TRUE(c.systems[0]->devices.empty());
}

// Results merge per system: PASSED with PASSED stays PASSED, and adding a Failed log gives Mixed.
// The date is the earliest readable start, so 03/12 beats 03/14.
TEST_F(ReportCollectionTest, ResultsMergeAndEarliestStartGivesTheDate) {
  ReportCollection c;
  ASSERT_EQ(LoadDriveLog(&c, WriteLog("SN1111111", "03/14/2025"), true), 1);
  ASSERT_EQ(LoadDriveLog(&c, WriteLog("SN2222222", "03/12/2025"), true), 1);
  EXPECT_EQ(c.systems[1]->result_text, "PASSED");
  ASSERT_EQ(LoadDriveLog(&c, WriteLog("SN3333333", "bad-date", "Failed!"), true), 1);
  EXPECT_EQ(c.systems[1]->result_text, "Mixed");
  EXPECT_EQ(c.systems[1]->date_text, "03/12/2025");  // the unreadable date is ignored
  EXPECT_EQ(c.systems[1]->devices.size(), 3u);
  // The summary system gathers the same three devices as the real one.
  EXPECT_EQ(c.systems[0]->devices.size(), 3u);
  // Without the XML file the system keeps its serial and "Unknown" identity.
  EXPECT_EQ(c.systems[1]->manufacturer, "Unknown");
  EXPECT_EQ(c.systems[1]->product_name, "Unknown");

  // With a single, unreadable start date the date falls back to "1/1/1970", and a lone Failed log
  // gives "FAILED".
  ReportCollection only_bad;
  ASSERT_EQ(LoadDriveLog(&only_bad, WriteLog("SN4444444", "??", "Failed!", "sysinfo_X9.xml"), true), 1);
  EXPECT_EQ(only_bad.systems[1]->date_text, "1/1/1970");
  EXPECT_EQ(only_bad.systems[1]->result_text, "FAILED");
}

// AddSystemInfo returns the system's index in c.systems. "sysinfo_ABC.bak.xml" maps to serial ABC
// and so returns 1 again, while ABD adds index 2; a null collection returns 0 and logs a line.
TEST_F(ReportCollectionTest, BackupXmlNameBelongsToTheSameSystem) {
  ReportCollection c;
  EXPECT_EQ(AddSystemInfo(&c, nullptr, false, "", "sysinfo_ABC.xml", -1, 1), 1);
  EXPECT_EQ(AddSystemInfo(&c, nullptr, false, "", "sysinfo_ABC.bak.xml", -1, 1), 1);
  EXPECT_EQ(AddSystemInfo(&c, nullptr, false, "", "sysinfo_ABD.xml", -1, 1), 2);
  EXPECT_EQ(c.systems[1]->serial, "ABC");
  EXPECT_EQ(AddSystemInfo(nullptr, nullptr, false, "", "sysinfo_ABC.xml", -1, 1), 0);
  EXPECT_NE(ReadFile("HBserver.log").find("Bad report_system_struct passed to AddSystemInfo()\n"),
            std::string::npos);
}

TEST_F(ReportCollectionTest, ChangedLogIsMarkedModifiedAndNoted) {
  std::string path = WriteLog("SN1111111", "03/14/2025", "Errors!");
  std::string bytes = ReadFile("logs/SN1111111.log");
  // Changing one byte after the log was signed makes it fail verification, while the stored hash
  // is still read back from the file.
  bytes.replace(bytes.find("DA4064"), 6, "DA4065");
  WriteFile("logs/SN1111111.log", bytes);
  DeviceLogContent unsigned_log = SampleLogContent();
  unsigned_log.serial = "SN5555555";
  unsigned_log.system_info_file = "sysinfo_PC77.xml";
  // This log is written without signing, only the body with CRLF line ends, so it loads as
  // uncertified but unmodified.
  WriteFile("logs/SN5555555.log", fs::ToCrLf(FormatDeviceLogBody(unsigned_log)));

  ReportCollection c;
  ASSERT_EQ(LoadDriveLog(&c, path, true), 1);
  ASSERT_EQ(LoadDriveLog(&c, "logs/SN5555555.log", true), 1);
  const report_device_struct& changed = *c.systems[1]->devices[0];
  EXPECT_TRUE(changed.modified);
  EXPECT_FALSE(changed.certified);
  // The "Errors!" result is replaced by the modified notice, and the notes run plan, tamper,
  // not-certified in that order.
  EXPECT_EQ(changed.result_text, "Inspection Required (Modified)");
  EXPECT_EQ(changed.stored_hash.size(), 45u);
  std::vector<std::string> notes = NoteTexts(c, changed);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1], kTamperNote);
  EXPECT_EQ(notes[2], kNotCertifiedNote);

  const report_device_struct& plain = *c.systems[1]->devices[1];
  EXPECT_FALSE(plain.modified);
  EXPECT_FALSE(plain.certified);
  EXPECT_EQ(plain.result_text, "PASSED");
  EXPECT_EQ(NoteTexts(c, plain).back(), kNotCertifiedNote);
}

TEST_F(ReportCollectionTest, NotesAreStoredOnceAndReferencesAreBounded) {
  ReportCollection c;
  std::vector<report_device_struct> devices(30);
  for (report_device_struct& d : devices) {
    EXPECT_EQ(AddNote(&c, &d, "Same warning", kNoteWarning), 0);
    EXPECT_EQ(d.notes[0], 0);
  }
  EXPECT_EQ(c.notes.size(), 1u);
  report_device_struct d;
  // These 30 new texts take indices 1..30, so c.notes grows to 31. The device keeps only 25
  // references, "note 0" (index 1) through "note 24" (index 25), yet every text is still stored.
  for (int i = 0; i < 30; ++i) AddNote(&c, &d, "note " + std::to_string(i), kNoteWarning);
  EXPECT_EQ(c.notes.size(), 31u);
  EXPECT_EQ(d.notes[24], 25);  // the 26th reference is dropped
  // A null collection returns -1 and logs a line instead of adding anything.
  EXPECT_EQ(AddNote(nullptr, &d, "x", kNoteWarning), -1);
  EXPECT_NE(ReadFile("HBserver.log").find("No system report structure passed in for note\n"),
            std::string::npos);
}

// A system XML name taken from a log keeps only its file name inside the log's folder, so
// "..\\secret\\sysinfo_PC77.xml" becomes logs/sysinfo_PC77.xml. Since that file is absent, the
// identity stays Unknown.
TEST_F(ReportCollectionTest, SystemFileNameFromALogStaysInTheLogFolder) {
  WriteFile("secret/sysinfo_PC77.xml", kStructuredSysinfo);
  ReportCollection c;
  // With this flag set, the failed XML load is written to HBserver.log, which the last check
  // reads.
  c.log_xml_errors = true;
  ASSERT_EQ(LoadDriveLog(&c, WriteLog("SN1111111", "03/14/2025", "Passed!",
                                      "..\\secret\\sysinfo_PC77.xml"),
                         true),
            1);
  EXPECT_EQ(c.systems[1]->manufacturer, "Unknown");
  EXPECT_EQ(c.systems[1]->xml_path, "logs/sysinfo_PC77.xml");
  EXPECT_NE(ReadFile("HBserver.log").find("SystemXML load errror (1/1): logs/sysinfo_PC77.xml\n"),
            std::string::npos);
}

// A missing file, a .elog file holding junk and a log whose result is "Offline!" all return -1.
// None adds a device, and only the summary system remains.
TEST_F(ReportCollectionTest, UnreadableLogsAreNotAdded) {
  ReportCollection c;
  EXPECT_EQ(LoadDriveLog(&c, "logs/missing.log", true), -1);
  WriteFile("logs/a.elog", "x");
  EXPECT_EQ(LoadDriveLog(&c, "logs/a.elog", true), -1);
  WriteFile("logs/offline.log", fs::ToCrLf([] {
              DeviceLogContent o = SampleLogContent();
              o.result_word = "Offline!";
              return FormatDeviceLogBody(o);
            }()));
  EXPECT_EQ(LoadDriveLog(&c, "logs/offline.log", true), -1);
  EXPECT_EQ(c.systems.size(), 1u);
  EXPECT_TRUE(c.devices.empty());
}

}  // namespace
