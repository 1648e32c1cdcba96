// The server's own device logs: layout, certification, both line-end forms.
#include "reports/log_writer.h"

#include "platform/fs.h"
#include "reports/cert_hash.h"
#include "reports/log_text.h"
#include "sample_log.h"
#include "support/temp_folder.h"

namespace {

// Runs each test in a fresh temporary folder.
class LogWriterTest : public TempFolderTest {};

TEST_F(LogWriterTest, WritesCertifiedLogWithCrLfThatVerifiesInBothForms) {
  // With no logs folder yet, writing fails and returns 0; a backslash path is accepted and lands
  // at logs/SN7733101.log.
  ASSERT_EQ(WriteDeviceLog("logs\\SN7733101.log", SampleLogContent()), 0);  // no folder yet
  fs::CreateDirectories("logs");
  ASSERT_EQ(WriteDeviceLog("logs\\SN7733101.log", SampleLogContent()), 1);
  std::string bytes = ReadFile("logs/SN7733101.log");
  ASSERT_NE(bytes.find("\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1);  // every line ends CR LF
  // Every LF in the written bytes must have a CR just before it.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_EQ(bytes[i - 1], '\r') << "at " << i;
    }
  }

  // LogTextFromBytes gives the LF form, so the offsets and "\n" below refer to that text.
  std::string text = LogTextFromBytes(bytes);
  size_t cert = text.find("Certification Hash2 :  ");
  ASSERT_NE(cert, std::string::npos);
  // "Certification Hash2 :  " is 23 characters, so offset 22 is its last space. The stored hash
  // field therefore starts with that space, which is what stored[0] checks.
  std::string stored = text.substr(cert + 22, kCertHashLength);
  EXPECT_EQ(stored[0], ' ');
  // After the hash, only a newline, a rule of 76 '=' and a final newline may follow.
  EXPECT_EQ(text.substr(cert + 22 + kCertHashLength), "\n" + std::string(76, '=') + "\n");

  // The value over the file without its certification lines equals the one with them.
  std::string body = text.substr(0, cert);
  // body.log has no certification lines and lf.log has LF line ends. Both, and the CR LF file
  // itself, must hash to the stored value.
  WriteFile("body.log", body);
  WriteFile("lf.log", text);
  std::string value;
  ASSERT_EQ(ComputeLogHashV2("body.log", &value), 1);
  EXPECT_EQ(value, stored);
  ASSERT_EQ(ComputeLogHashV2("lf.log", &value), 1);
  EXPECT_EQ(value, stored);
  ASSERT_EQ(ComputeLogHashV2("logs/SN7733101.log", &value), 1);
  EXPECT_EQ(value, stored);
}

TEST_F(LogWriterTest, RegionsFollowTheLogLayout) {
  // FormatDeviceLogBody is checked in layout order; gaps between the pieces are allowed.
  std::string log = FormatDeviceLogBody(SampleLogContent());
  const char* expected[] = {
      "==================================================================\n"
      "            Data Erasure Started  03/14/2025 at 09:26:53\n"
      "            HBServer for Windows  v14.2.0b\n"
      "==================================================================\n\n"
      "Device Information:\n"
      "    Manufacturer      : SanDisk\n"
      "    Model             : DA4064\n"
      "    Serial Number     : SN7733101\n",
      "    Device Type       : eMMC Internal Flash\n"
      "    Method            : NIST 800-88 rev 1 Clear (Chromebook)\n",
      "    Erasure Plan      : E] Perform two PowerWash erasures.                                    \n",
      "    Glist Count       : start 0  /  end 0",
      "    Operator          : maria\n\nUser Fields: intake.usr\n"
      "    Lot Number           : L-42",
      "    Customer             : Acme",
      "\nLocation:\n    System Name   : Bench 3",
      "    Location 2    : Row 7" ,
      "\n\n\nSystem Information:\n    System Info File     : sysinfo_5CD1234XYZ.xml\n",
      "    System Service Tag : TAG77\n",
      "    System Status        : Passed\n\n\n"
      "============================================================================\n"
      "                  NIST 800-88 rev 1 Clear (Chromebook)                      \n"
      "============================================================================\n"
      "Two PowerWash cycles reset the device to factory state.\n"
      "============================================================================\n"
      "                       Device  Self  Diagnostic\n\n"
      "            Results  : Passed\n",
      "                        Storage Device Diagnostics                          \n"
      "  Read Test       : Passed\n",
      "============================================================================\n"
      " Erasure Results : NIST 800-88 rev 1 Clear (Chromebook) Passed!\n"
      "                   03/14/2025 at 10:01:07 in 00:34:14\n"
      "============================================================================\n",
  };
  // Each search starts where the previous piece ended, so the pieces must appear in this order
  // without overlapping.
  size_t at = 0;
  for (const char* piece : expected) {
    size_t found = log.find(piece, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order:\n" << piece << "\nin\n" << log;
    at = found + std::string(piece).size();
  }
  // The last piece must end the log exactly, so nothing may trail the erasure results.
  EXPECT_EQ(at, log.size());
}

TEST_F(LogWriterTest, ValuesCannotBreakTheTextModeView) {
  DeviceLogContent c = SampleLogContent();
  // The model holds a control byte and a carriage return, each of which must print as a space.
  c.model = "DA\x1a" "64\r";
  fs::CreateDirectories("logs");
  ASSERT_EQ(WriteDeviceLog("logs/x.log", c), 1);
  std::string text;
  ASSERT_TRUE(ReadLogText("logs/x.log", text));
  EXPECT_NE(text.find("    Model             : DA 64 \n"), std::string::npos);
  // The certification line must still be there, so the stray bytes did not cut the text short.
  EXPECT_NE(text.find("Certification Hash2"), std::string::npos);
}

TEST_F(LogWriterTest, ElogFilesAreNeitherWrittenNorAppended) {
  // A .elog path is refused for writing (0), while appending to it returns 1 but still creates no
  // file.
  EXPECT_EQ(WriteDeviceLog("a.elog", SampleLogContent()), 0);
  EXPECT_EQ(AppendLogText("a.elog", "Printed Label\n"), 1);
  EXPECT_FALSE(fs::Exists("a.elog"));
  // An empty path and a missing folder both make appending fail.
  EXPECT_EQ(AppendLogText("", "x"), 0);
  EXPECT_EQ(AppendLogText("missing/dir/a.log", "x"), 0);
  EXPECT_EQ(AppendLogText("a.log", "Printed Label\n"), 1);
  EXPECT_EQ(AppendLogText("a.log", "Uploaded to Database\n"), 1);
  // Appends are converted to CR LF line ends and accumulate in order.
  EXPECT_EQ(ReadFile("a.log"), "Printed Label\r\nUploaded to Database\r\n");
}

TEST_F(LogWriterTest, FileNamesFromSerialsStayInTheirFolder) {
  struct Case {
    const char* serial;
    const char* name;
  } cases[] = {
      {"SN7733101", "SN7733101.log"},
      {"..\\..\\Windows\\x", ".._.._Windows_x.log"},
      {"../../etc/passwd", ".._.._etc_passwd.log"},
      {"..", "_.log"},
      {"", "_.log"},
      {"C:evil", "C_evil.log"},
  };
  // Slashes, backslashes and colons become underscores. ".." alone and the empty serial both
  // become "_", so every name stays inside the log folder.
  for (const Case& c : cases) EXPECT_EQ(DeviceLogFileName(c.serial), c.name) << c.serial;
}

}  // namespace
