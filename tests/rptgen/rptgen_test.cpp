// The report generator run as the server runs it: certificates of golden logs read back
// with poppler and zbar, the names it gives its PDFs, and its exit codes.
#include <filesystem>
#include <regex>

#include "foundation/text_helpers.h"
#include "reports/report_collection.h"
#include "rptgen/rptgen_fixture.h"

namespace {

// One row list serves both the one-page certificate and the device-list templates below.
const std::vector<TemplateRow> kCertificateRows = {
    {"<TITLE>", "Acme Recycling", 0},
    {"<TITLE2>", "Certified Data Sanitization", 0},
    {"<FILE>", "erasure.txt", 0},
    {"<ERASURE_STATISTICS>", "<ERASURE_STATISTICS_NOGRADES_NO3RD>", 0},
    {"Report Date", "<DATE>", 0},
    {"Signed", "<UNDERLINE>", 0},
    {"<SYSTEM_PROCESSING_INFO>", "<SYSTEM_PROCESSING_INFO>", 0},
    {"<DEVICE_FIELD>", "<HDD_SN>", 0},
    {"<DEVICE_FIELD>", "<HDD_MODEL>", 0},
    {"<DEVICE_FIELD>", "<ERASURE_RESULTS>", 0},
    {"<DEVICE_FIELD>", "<HDD_SN_BARCODE>", 0},
};

// Positions of `texts` in `page`, each found after the one before.
void ExpectInOrder(const std::string& page, const std::vector<std::string>& texts) {
  // Each search starts where the previous match ended, so the texts must appear in this order
  // without overlapping. The ASSERT returns only from this helper, not from the calling test.
  size_t at = 0;
  for (const std::string& t : texts) {
    size_t found = page.find(t, at);
    ASSERT_NE(found, std::string::npos) << "\"" << t << "\" missing after offset " << at << " in:\n" << page;
    at = found + t.size();
  }
}

// Reads the log back through LoadDriveLog and returns the first device's trimmed stored hash, or
// "" if no device was loaded.
std::string StoredHash(const std::string& log) {
  ReportCollection c;
  EXPECT_GT(LoadDriveLog(&c, log, true), 0);
  return c.devices.empty() ? "" : TrimWhiteSpace(c.devices[0]->stored_hash);
}

class RptgenCertificateTest : public RptgenTest {};

TEST_F(RptgenCertificateTest, OnePageCertificateShowsValuesHashAndQrInThePreviewOrder) {
  SaveTemplate("cert", kReportDeviceOnePage, kCertificateRows);
  WriteFile("erasure.txt", "Every user-addressable block was overwritten and verified.\n");
  std::string log = WriteLog("logs/run1", Log("SN7733101", "5CD1234XYZ"));
  std::string hash = StoredHash(log);
  // The log is certified by default, and the text and QR checks below need its hash.
  ASSERT_FALSE(hash.empty());

  std::string out;
  ASSERT_EQ(Run("-template cert -log " + log + " -reportpdf -destrptdir out", out), 0);
  std::string pdf = LastLine(out);
  // regex_match covers the whole path: the out/ folder, digit groups, ONEPAGE, then the system
  // serial and the device serial.
  EXPECT_TRUE(std::regex_match(pdf, std::regex(R"(out/\d{4}_\d+_[A-Z0-9-]+_ONEPAGE_5CD1234XYZ_SN7733101\.pdf)")))
      << pdf;
  // rptgen must leave exactly this one PDF in the report folder.
  EXPECT_EQ(Files("out"), std::vector<std::string>{std::filesystem::path(pdf).filename().string()});
  EXPECT_EQ(PdfPages(pdf), 1);

  std::string text = PdfText(pdf);
  ExpectInOrder(text, {"Mervox Data Erasure", "Certificate of Erasure", "DocID:", "Date:", "Time:", "Acme Recycling",
                       "Certified Data Sanitization", "Erasure Description", "overwritten and verified",
                       "Erasure Results Summary", "Capacity", "Totals", "Report Information", "Report Date",
                       "Signed", "Processing Information", "Bench 3", "System Information", "Latitude 5490",
                       "1)", "SN7733101", "DA4064", "PASSED", "Certification Hash: " + hash, "DRIVE NOTES", "METHODS",
                       "RULES"});

  std::vector<std::string> symbols = Symbols(pdf, 1);
  // The QR payload joins the serial, the stored hash and the result word as
  // CERT;SN=...;HASH=...;RESULT=PASSED.
  EXPECT_NE(std::find(symbols.begin(), symbols.end(),
                      "QR-Code:CERT;SN=SN7733101;HASH=" + hash + ";RESULT=PASSED"),
            symbols.end());
  EXPECT_NE(std::find(symbols.begin(), symbols.end(), "CODE-39:SN7733101"), symbols.end());
}

TEST_F(RptgenCertificateTest, NoStoredHashPrintsNoHashAndNoQrCode) {
  SaveTemplate("cert", kReportDeviceOnePage, kCertificateRows);
  // sign = false writes the log without certification lines, so no stored hash is found.
  std::string log = WriteLog("logs/run1", Log("SN7733101", "5CD1234XYZ"), false);
  std::string out;
  // The template is given as a path here rather than a name; both forms are accepted.
  ASSERT_EQ(Run("-reportpdf -log " + log + " -destrptdir out -template ReportTemplates/cert.tpl", out), 0);
  std::string pdf = LastLine(out);
  EXPECT_NE(PdfText(pdf).find("SN7733101"), std::string::npos);
  EXPECT_EQ(PdfText(pdf).find("Certification Hash"), std::string::npos);
  // rfind(x, 0) is a starts-with test, so no symbol may begin with "QR-Code:".
  for (const std::string& s : Symbols(pdf, 1)) EXPECT_EQ(s.rfind("QR-Code:", 0), std::string::npos) << s;
}

TEST_F(RptgenCertificateTest, SystemReportNamesTheSystemAndItsDevicesOnly) {
  SaveTemplate("list", kReportDeviceList, kCertificateRows);
  std::string first = WriteLog("logs/sys", Log("SNA1", "5CD1234XYZ", "500 GB"));
  WriteLog("logs/sys", Log("SNB2", "5CD1234XYZ", "64 GB", "Failed!"));
  // A third log in the same folder belongs to another system and must stay out of the report.
  WriteLog("logs/sys", Log("SNOTHER", "OTHERSYS"));
  std::string out;
  ASSERT_EQ(Run("-reportpdf -srclogdir logs/sys -log " + first + " -log2 SNB2.log -destrptdir out -template list",
                out), 0);
  std::string pdf = LastLine(out);
  // The name ends with the system serial followed by both device serials.
  EXPECT_TRUE(std::regex_search(pdf, std::regex(R"(_5CD1234XYZ_SNA1_SNB2\.pdf$)"))) << pdf;
  std::string text = PdfText(pdf);
  // 64 GB is listed before 500 GB even though the 500 GB log was named first; the devices are
  // numbered 1) and 2) in the order given.
  ExpectInOrder(text, {"64 GB", "500 GB", "Totals", "1)", "SNA1", "2)", "SNB2"});
  EXPECT_EQ(text.find("SNOTHER"), std::string::npos);

  // One-page certificates of the same system: a page per device, each of its own device.
  SaveTemplate("cert", kReportDeviceOnePage, kCertificateRows);
  // Without -log2, both devices of the system still appear, one per page, so the page count is
  // exactly 2.
  ASSERT_EQ(Run("-reportpdf -srclogdir logs/sys -log " + first + " -destrptdir out -template cert", out), 0);
  pdf = LastLine(out);
  ASSERT_EQ(PdfPages(pdf), 2);
  std::string page1 = PdfText(pdf, 1), page2 = PdfText(pdf, 2);
  EXPECT_NE(page1.find("SNA1"), std::string::npos);
  EXPECT_EQ(page1.find("SNB2"), std::string::npos);
  EXPECT_NE(page2.find("SNB2"), std::string::npos);
  EXPECT_EQ(page2.find("SNA1"), std::string::npos);
}

struct ExitCase {
  const char* name;
  std::string args;
  int code;
};

TEST_F(RptgenCertificateTest, ExitCodesLeaveNoPdfOnFailure) {
  SaveTemplate("cert", kReportDeviceOnePage, kCertificateRows);
  std::string log = WriteLog("logs/run1", Log("SN7733101", "5CD1234XYZ"));
  WriteFile("logs/empty/readme.txt", "no logs here\n");
  WriteFile("logs/elog/SN1.elog", ReadFile(log));
  // A regular file at this path keeps rptgen from using it as the report folder.
  WriteFile("blocked", "a file where the report folder should be\n");
  // The cases cover each exit code: 2 for usage errors, 3 when no log is read, 4 for a missing
  // template and 5 for an unusable report folder.
  const ExitCase cases[] = {
      {"no arguments", "", 2},
      {"unknown flag", "-reportpdf -log " + log + " -destrptdir out -template cert -x", 2},
      {"no template flag", "-reportpdf -log " + log + " -destrptdir out", 2},
      {"flag without value", "-reportpdf -log " + log + " -destrptdir out -template", 2},
      {"-log2 without -srclogdir", "-reportpdf -log " + log + " -log2 SN2.log -destrptdir out -template cert", 2},
      {"no such log", "-reportpdf -log logs/run1/missing.log -destrptdir out -template cert", 3},
      {"summary of no logs", "-reportpdf -srclogdir logs/empty -destrptdir out -template cert", 3},
      {"summary never reads .elog", "-reportpdf -srclogdir logs/elog -destrptdir out -template cert", 3},
      {"no such template", "-reportpdf -log " + log + " -destrptdir out -template nothere", 4},
      {"report folder unusable", "-reportpdf -log " + log + " -destrptdir blocked -template cert", 5},
  };
  for (const ExitCase& c : cases) {
    std::string out;
    EXPECT_EQ(Run(c.args, out), c.code) << c.name;
    // Files returns empty when out does not exist, so this passes whether a failed run created the
    // folder or not, as long as no PDF is in it.
    EXPECT_TRUE(Files("out").empty()) << c.name;
  }
  std::string out;
  // A final run with valid arguments succeeds and writes one PDF, showing that each failure above
  // came from its changed argument.
  EXPECT_EQ(Run("-reportpdf -log " + log + " -destrptdir out -template cert", out), 0);
  EXPECT_EQ(Files("out").size(), 1u);
}

}  // namespace
