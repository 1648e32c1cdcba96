/*
 * Tests the report-template text format and the helpers around it. ParseReportTemplate reads the
 * bracketed key/value text into a ReportTemplate, and FormatReportTemplate writes it back with CR
 * LF line ends; on the sample certificate the two must agree byte for byte. Other tests cover how
 * the report type is chosen, page-size defaults and margins, the row cap and length limits, and
 * how EditTemplateRow completes half-typed rows. The file tests also save and load templates in
 * the ReportTemplates folder and check the log lines written to HBserver.log on failure.
 */
#include "reports/report_template.h"

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// A one-page certificate as the editor writes it.
const char kCertificate[] =
    "[REPORT_TEMPLATE]\r\n"
    "   TYPE                       =  4\r\n"
    "   USER_FIELDS                =  3\r\n"
    "   PAGE_WIDTH                 =  8.5\r\n"
    "   PAGE_HEIGHT                =  11.0\r\n"
    "   USER_FIELD_NAME_00         = \"<TITLE>\"\r\n"
    "   USER_FIELD_VALUE_TYPE_00   = 0\r\n"
    "   USER_FIELD_VALUE_00        = \"Certificate of Erasure\"\r\n"
    "   USER_FIELD_NAME_01         = \"Customer\"\r\n"
    "   USER_FIELD_VALUE_TYPE_01   = 1\r\n"
    "   USER_FIELD_VALUE_01        = \"<PROMPT>\"\r\n"
    "   USER_FIELD_NAME_02         = \"<DEVICE_FIELD>\"\r\n"
    "   USER_FIELD_VALUE_TYPE_02   = 0\r\n"
    "   USER_FIELD_VALUE_02        = \"<HDD_SN>\"\r\n";

// Sets no page size, yet it must format to the PAGE_WIDTH 8.5 and PAGE_HEIGHT 11.0 lines of
// kCertificate, so those values come from the template's defaults.
ReportTemplate CertificateInMemory() {
  ReportTemplate t;
  t.type = kReportDeviceOnePage;
  t.rows = {{"<TITLE>", "Certificate of Erasure", 0}, {"Customer", "<PROMPT>", 1}, {"<DEVICE_FIELD>", "<HDD_SN>", 0}};
  return t;
}

// declared becomes the USER_FIELDS count and written the number of name/value pairs that follow,
// so the two can disagree. head replaces the TYPE line, and passing "" leaves it out. For example
// (2, 1) gives USER_FIELDS = 2 followed only by Row 0 / v0. No VALUE_TYPE lines are written.
std::string TemplateWithRows(int declared, int written, const std::string& head = "   TYPE = 1\r\n") {
  std::string text = "[REPORT_TEMPLATE]\r\n" + head + "   USER_FIELDS = " + std::to_string(declared) + "\r\n";
  for (int i = 0; i < written; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "   USER_FIELD_NAME_%02d = \"Row %d\"\r\n   USER_FIELD_VALUE_%02d = \"v%d\"\r\n", i, i, i, i);
    text += line;
  }
  return text;
}

TEST(ReportTemplateFile, RoundTripsByteForByte) {
  ReportTemplate t;
  ASSERT_TRUE(ParseReportTemplate(kCertificate, "Cert.tpl", t));
  EXPECT_EQ(t.name, "Cert.tpl");
  EXPECT_EQ(t.type, kReportDeviceOnePage);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[1].value_type, 1);
  EXPECT_EQ(FormatReportTemplate(t), kCertificate);
  EXPECT_EQ(FormatReportTemplate(CertificateInMemory()), kCertificate);
}

TEST(ReportTemplateFile, ReadsLfTextAsWell) {
  std::string lf = kCertificate;
  // Strips the CR from each CR LF pair; parsing must still succeed, and formatting puts CR LF
  // back, so the expected output is still kCertificate.
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  ReportTemplate t;
  ASSERT_TRUE(ParseReportTemplate(lf, "Cert.tpl", t));
  EXPECT_EQ(FormatReportTemplate(t), kCertificate);
}

TEST(ReportTemplateFile, TypeRules) {
  struct Case {
    const char* type_line;  // nothing: no TYPE line
    const char* file_name;
    int expected;
  };
  // Missing, zero or out-of-range TYPE values (-3, 6) give device table, while 3 and 5 are taken
  // as written. A file name containing _OnePage_ gives the one-page type even with TYPE 9 or
  // behind a backslash folder. Acme_onepage.tpl does not match, so TYPE 1 stays device list.
  const Case cases[] = {
      {"", "a.tpl", kReportDeviceTable},
      {"   TYPE = -3\r\n", "a.tpl", kReportDeviceTable},
      {"   TYPE = 0\r\n", "a.tpl", kReportDeviceTable},
      {"   TYPE = 3\r\n", "a.tpl", kReportSystemList},
      {"   TYPE = 5\r\n", "a.tpl", kReportUserDefined},
      {"   TYPE = 6\r\n", "a.tpl", kReportDeviceTable},
      {"   TYPE = 1\r\n", "Acme_OnePage_2.tpl", kReportDeviceOnePage},
      {"   TYPE = 9\r\n", "ReportTemplates\\Acme_OnePage_2.tpl", kReportDeviceOnePage},
      {"   TYPE = 1\r\n", "Acme_onepage.tpl", kReportDeviceList},
  };
  for (const Case& c : cases) {
    ReportTemplate t;
    t.type = kReportSystemTable;
    // A row's value type must not stand in for a missing TYPE line.
    std::string text = TemplateWithRows(1, 1, c.type_line) + "   USER_FIELD_VALUE_TYPE_00 = 3\r\n";  // a previous template's type never leaks into the next
    ASSERT_TRUE(ParseReportTemplate(text, c.file_name, t));
    EXPECT_EQ(t.type, c.expected) << c.type_line << c.file_name;
  }
}

TEST(ReportTemplateFile, PageSizeDefaultsAndMargins) {
  struct Case {
    const char* lines;
    double width, height;
    PageMargins margins;
  };
  // Zero or missing sizes fall back to 8.5 by 11. The landscape 11 by 8.5 page swaps the side pair
  // and the top/bottom pair of margins, and the square 8.3 page keeps the portrait margins.
  const Case cases[] = {
      {"", 8.5, 11, {0.25, 0.25, 0.5, 0.5}},
      {"   PAGE_WIDTH = 0\r\n   PAGE_HEIGHT = 0.0\r\n", 8.5, 11, {0.25, 0.25, 0.5, 0.5}},
      {"   PAGE_WIDTH = 11.0\r\n   PAGE_HEIGHT = 8.5\r\n", 11, 8.5, {0.5, 0.5, 0.25, 0.25}},
      {"   PAGE_WIDTH = 8.3\r\n   PAGE_HEIGHT = 8.3\r\n", 8.3, 8.3, {0.25, 0.25, 0.5, 0.5}},
  };
  for (const Case& c : cases) {
    ReportTemplate t;
    ASSERT_TRUE(ParseReportTemplate(TemplateWithRows(0, 0, c.lines), "a.tpl", t));
    EXPECT_DOUBLE_EQ(t.page_width, c.width);
    EXPECT_DOUBLE_EQ(t.page_height, c.height);
    PageMargins m = TemplateMargins(t);
    EXPECT_DOUBLE_EQ(m.left, c.margins.left);
    EXPECT_DOUBLE_EQ(m.right, c.margins.right);
    EXPECT_DOUBLE_EQ(m.top, c.margins.top);
    EXPECT_DOUBLE_EQ(m.bottom, c.margins.bottom);
  }
}

TEST(ReportTemplateFile, RowLimits) {
  ReportTemplate t;
  // USER_FIELDS = 41 with 41 rows written still loads only 40 rows, the last being Row 39, so rows
  // are capped at 40.
  ASSERT_TRUE(ParseReportTemplate(TemplateWithRows(41, 41), "a.tpl", t));
  ASSERT_EQ(t.rows.size(), 40u);
  EXPECT_EQ(t.rows[39].name, "Row 39");

  // A negative count loads no rows and still succeeds. Because t is reused, this also shows that
  // the 40 rows from the previous parse are cleared.
  ASSERT_TRUE(ParseReportTemplate(TemplateWithRows(-2, 1), "a.tpl", t));
  EXPECT_TRUE(t.rows.empty());

  ReportTemplate big;
  // Writes 45 rows whose names are 40 characters and whose values are 300 characters plus a double
  // quote. After the round trip there are 40 rows, names are cut to 32 characters, values come
  // back as 260 'v', and the trailing quote is gone.
  big.rows.assign(45, TemplateRow{std::string(40, 'n'), std::string(300, 'v') + "\"", 0});
  ReportTemplate back;
  ASSERT_TRUE(ParseReportTemplate(FormatReportTemplate(big), "a.tpl", back));
  ASSERT_EQ(back.rows.size(), 40u);
  EXPECT_EQ(back.rows[0].name, std::string(32, 'n'));
  EXPECT_EQ(back.rows[0].value, std::string(260, 'v'));
}

TEST(ReportTemplateFile, TextsThatAreNoTemplateLoadNothing) {
  ReportTemplate t;
  t.type = kReportSystemList;
  // An empty text and a different section header both fail, and t.type keeps the value set before,
  // so a rejected text does not overwrite the type.
  EXPECT_FALSE(ParseReportTemplate("", "a.tpl", t));
  EXPECT_FALSE(ParseReportTemplate("[LABEL_TEMPLATE]\r\n  TYPE = 1\r\n", "a.tpl", t));
  EXPECT_EQ(t.type, kReportSystemList);
}

TEST(ReportTemplateEditor, CompletesTypedRows) {
  struct Case {
    const char* name;
    const char* value;
    const char* row_name;
    const char* row_value;
    int value_type;
  };
  // An empty value becomes <UNDERLINE>. An empty name is filled from a known placeholder value
  // (<DATE> gives Report Date), or becomes <BLANK> for free text. <PROMPT> sets value_type 1.
  // Double quotes become single quotes, since the file format wraps names and values in double
  // quotes.
  const Case cases[] = {
      {"Report Date", "", "Report Date", "<UNDERLINE>", 0},
      {"", "<DATE>", "Report Date", "<DATE>", 0},
      {"", "<TIME>", "Report Time", "<TIME>", 0},
      {"", "<OPERATOR>", "Operator", "<OPERATOR>", 0},
      {"", "Acme", "<BLANK>", "Acme", 0},
      {"", "", "<BLANK>", "<UNDERLINE>", 0},
      {"Customer", "<PROMPT>", "Customer", "<PROMPT>", 1},
      {"The \"best\"", "say \"hi\"", "The 'best'", "say 'hi'", 0},
  };
  for (const Case& c : cases) {
    TemplateRow row = EditTemplateRow(c.name, c.value);
    EXPECT_EQ(row.name, c.row_name) << c.name << "|" << c.value;
    EXPECT_EQ(row.value, c.row_value) << c.name << "|" << c.value;
    EXPECT_EQ(row.value_type, c.value_type) << c.name << "|" << c.value;
  }
}

TEST(ReportTemplateEditor, TypeNames) {
  const char* names[] = {"Device Table", "Device List", "System Table", "System List", "Device ONEPAGE", "User Defined"};
  for (int type = 0; type < 6; ++type) EXPECT_STREQ(ReportTypeName(type), names[type]);
  // An index past the six names gives an empty string.
  EXPECT_STREQ(ReportTypeName(6), "");
}

class ReportTemplateFiles : public TempFolderTest {
 protected:
  std::string Log() { return ReadFile("HBserver.log"); }
};

TEST_F(ReportTemplateFiles, SavedUnderTheForcedExtensionAndLoadedBack) {
  // The .txt extension is replaced by .tpl, the file lands under ReportTemplates, and no .txt file
  // is left behind.
  ASSERT_TRUE(SaveReportTemplate("MyCert.txt", CertificateInMemory()));
  EXPECT_EQ(ReadFile("ReportTemplates/MyCert.tpl"), kCertificate);
  EXPECT_FALSE(fs::Exists("ReportTemplates/MyCert.txt"));

  // The bare name, the name with .tpl, and a ReportTemplates prefix with either slash all find the
  // same file, and t.name always ends up as the bare MyCert.tpl.
  for (const char* name : {"MyCert", "MyCert.tpl", "ReportTemplates/MyCert.tpl", "ReportTemplates\\MyCert"}) {
    ReportTemplate t;
    ASSERT_TRUE(LoadReportTemplate(name, t)) << name;
    EXPECT_EQ(t.name, "MyCert.tpl");
    EXPECT_EQ(FormatReportTemplate(t), kCertificate);
  }
}

TEST_F(ReportTemplateFiles, RefusesNamesOutsideTheFolder) {
  WriteFile("ReportTemplates/keep.txt", "");
  // Writing keep.txt first makes the folder exist, so these refusals come from the names
  // themselves: parent steps with either slash, a subfolder, a name that is only the extension,
  // and an empty name.
  for (const char* name : {"../x", "..\\x", "sub/x", ".tpl", ""}) {
    EXPECT_FALSE(SaveReportTemplate(name, CertificateInMemory())) << name;
  }
  EXPECT_FALSE(fs::Exists("x.tpl"));
}

TEST_F(ReportTemplateFiles, MissingAndEmptyTemplatesAreLogged) {
  ReportTemplate t;
  EXPECT_FALSE(LoadReportTemplate("", t));
  // An empty name logs a framed message; a missing file logs its name with type 0; an empty file
  // fails, but no log text is checked for it.
  EXPECT_NE(Log().find("\n------\no filename passed to LoadReportTemplate for TYPE_REPORT_LAYOUT\n------\n"),
            std::string::npos);
  EXPECT_FALSE(LoadReportTemplate("Nowhere", t));
  EXPECT_NE(Log().find("\nCould not find template 'Nowhere' of type 0\n\n"), std::string::npos);
  WriteFile("ReportTemplates/Empty.tpl", "");
  EXPECT_FALSE(LoadReportTemplate("Empty", t));
}

}  // namespace
