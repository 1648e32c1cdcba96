/*
 * Drives the reporting panel through RunReportingPanelCommand, ReportingPanelFields and
 * ReportingPanelPicture inside a temporary folder, and compares the files it writes byte for byte.
 * It covers report templates, label and QR templates, the one-page logo copy and report browsing.
 * An accepted command returns an empty string and a refused one returns a message while leaving
 * the file as it was. The panel keeps state between calls, such as the open template and the
 * chosen row, so the fixture resets it around each test.
 */
#include "console/reporting_panel.h"

#include <gtest/gtest.h>

#include "console/reporting_label_editor.h"
#include "foundation/server_settings.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/state.h"
#include "reports/label_printing.h"
#include "reports/label_template.h"
#include "reports/log_writer.h"
#include "reports/sample_log.h"
#include "support/panel_fields.h"
#include "support/scripted_console.h"
#include "support/temp_folder.h"

namespace {

// A two-row template in CRLF lines with names padded to a fixed column. Edits rewrite only the
// values they touch, so every expected file is built from this text with Replaced.
const std::string kCert =
    "[REPORT_TEMPLATE]\r\n"
    "   TYPE                       =  0\r\n"
    "   USER_FIELDS                =  2\r\n"
    "   PAGE_WIDTH                 =  8.5\r\n"
    "   PAGE_HEIGHT                =  11.0\r\n"
    "   USER_FIELD_NAME_00         = \"<TITLE>\"\r\n"
    "   USER_FIELD_VALUE_TYPE_00   = 0\r\n"
    "   USER_FIELD_VALUE_00        = \"Certificate\"\r\n"
    "   USER_FIELD_NAME_01         = \"<DEVICE_FIELD>\"\r\n"
    "   USER_FIELD_VALUE_TYPE_01   = 0\r\n"
    "   USER_FIELD_VALUE_01        = \"<HDD_SN>\"\r\n";

// Replaces only the first match, and records a test failure when the piece is absent, so a
// mistyped expectation cannot pass unnoticed.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ReportingPanelTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Reset before and after each test, because the open template and the selections outlive a
    // test; the template file is also rewritten fresh.
    ResetReportingPanel();
    WriteFile("ReportTemplates/Cert.tpl", kCert);
  }
  void TearDown() override {
    ResetReportingPanel();
    State().override_folder.clear();
    TempFolderTest::TearDown();
  }
  // The sample device the label and QR previews and the test print use.
  void WriteSampleDevice() {
    State().override_folder = folder_ + "/MERVO_override/";
    ASSERT_TRUE(fs::CreateDirectories(folder_ + "/MERVO_override/config"));
    ASSERT_EQ(WriteDeviceLog(folder_ + "/MERVO_override/config/S4UNNF1NA14280.log", SampleLogContent()), 1);
  }
  std::string Run(const std::string& command, const PanelArgs& args) { return RunReportingPanelCommand(command, args); }
};

TEST_F(ReportingPanelTest, EachTemplateCommandSavesTheFileAtOnce) {
  struct Case {
    const char* what;
    std::string command;
    PanelArgs args;
    std::string expected;
  };
  const std::string row0 = "   USER_FIELD_VALUE_00        = \"Certificate\"";
  // Each case gives the exact file that must result. Sizes are written with one decimal (11
  // becomes 11.0), a double quote in a value becomes a single one, and an empty value becomes
  // <UNDERLINE>. An index one past the last row appends a row and raises USER_FIELDS from 2 to 3,
  // named from its value. A <PROMPT> value sets that row's value type to 1.
  const std::vector<Case> cases = {
      {"type", "template_set", {{"type", "4"}}, Replaced(kCert, "TYPE                       =  0", "TYPE                       =  4")},
      {"landscape page", "template_set", {{"width", "11"}, {"height", "8.5"}},
       Replaced(Replaced(kCert, "PAGE_WIDTH                 =  8.5", "PAGE_WIDTH                 =  11.0"),
                "PAGE_HEIGHT                =  11.0", "PAGE_HEIGHT                =  8.5")},
      {"a quote becomes a single one", "template_row", {{"index", "0"}, {"name", "<TITLE>"}, {"value", "The \"Cert\""}},
       Replaced(kCert, row0, "   USER_FIELD_VALUE_00        = \"The 'Cert'\"")},
      {"an empty value is an underline", "template_row", {{"index", "0"}, {"name", "Customer"}, {"value", ""}},
       Replaced(Replaced(kCert, "\"<TITLE>\"", "\"Customer\""), row0,
                "   USER_FIELD_VALUE_00        = \"<UNDERLINE>\"")},
      {"a row after the last is added, named from its value", "template_row",
       {{"index", "2"}, {"name", ""}, {"value", "<DATE>"}},
       Replaced(kCert, "USER_FIELDS                =  2", "USER_FIELDS                =  3") +
           "   USER_FIELD_NAME_02         = \"Report Date\"\r\n"
           "   USER_FIELD_VALUE_TYPE_02   = 0\r\n"
           "   USER_FIELD_VALUE_02        = \"<DATE>\"\r\n"},
      {"a prompted value", "template_row", {{"index", "1"}, {"name", "PO"}, {"value", "<PROMPT>"}},
       Replaced(Replaced(Replaced(kCert, "\"<DEVICE_FIELD>\"", "\"PO\""), "VALUE_TYPE_01   = 0", "VALUE_TYPE_01   = 1"),
                "\"<HDD_SN>\"", "\"<PROMPT>\"")},
  };
  // The file is rewritten and reopened each round, so every case starts from the two-row template
  // and not from the previous result.
  for (const Case& c : cases) {
    WriteFile("ReportTemplates/Cert.tpl", kCert);
    ASSERT_EQ(Run("template_open", {{"file", "Cert.tpl"}}), "") << c.what;
    EXPECT_EQ(Run(c.command, c.args), "") << c.what;
    EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"), c.expected) << c.what;
  }
}

TEST_F(ReportingPanelTest, RefusedChangesLeaveTheFileAsItWas) {
  // Refused inputs: types 6 and -1, a zero, non-numeric or 1e3 size, and template_set with nothing
  // to set. Row indexes of 3 (past the next free row), -1 or empty are refused, as are a name with
  // a line break or 33 characters and a value of 261. Opens of a path leaving ReportTemplates or
  // of a missing file are refused too.
  const std::vector<std::pair<std::string, PanelArgs>> refused = {
      {"template_set", {}},
      {"template_set", {{"type", "6"}}},
      {"template_set", {{"type", "-1"}}},
      {"template_set", {{"width", "0"}}},
      {"template_set", {{"width", "8.5"}, {"height", "wide"}}},
      {"template_set", {{"height", "1e3"}}},
      {"template_row", {{"index", "3"}, {"name", "A"}, {"value", "B"}}},
      {"template_row", {{"index", "-1"}, {"name", "A"}, {"value", "B"}}},
      {"template_row", {{"index", ""}, {"name", "A"}, {"value", "B"}}},
      {"template_row", {{"index", "0"}, {"name", "Two\r\nlines"}, {"value", "B"}}},
      {"template_row", {{"index", "0"}, {"name", std::string(33, 'n')}, {"value", "B"}}},
      {"template_row", {{"index", "0"}, {"name", "A"}, {"value", std::string(261, 'v')}}},
      {"template_open", {{"file", "../ReportTemplates/Cert.tpl"}}},
      {"template_open", {{"file", "Missing.tpl"}}},
  };
  ASSERT_EQ(Run("template_open", {{"file", "Cert.tpl"}}), "");
  for (const auto& [command, args] : refused) {
    EXPECT_NE(Run(command, args), "") << command << " " << (args.empty() ? "" : args.begin()->second);
    EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"), kCert) << command;
  }
  // A refused open keeps the template that was open.
  EXPECT_EQ(Run("template_set", {{"type", "1"}}), "");
  // The type change lands in Cert.tpl, so the template that was open before the two refused opens
  // is still the open one.
  EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"),
            Replaced(kCert, "TYPE                       =  0", "TYPE                       =  1"));
}

TEST_F(ReportingPanelTest, NothingIsWrittenBeforeATemplateIsOpenAndTheFortiethRowIsTheLast) {
  EXPECT_NE(Run("template_set", {{"type", "1"}}), "");
  EXPECT_NE(Run("template_row", {{"index", "0"}, {"name", "A"}, {"value", "B"}}), "");
  EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"), kCert);

  ASSERT_EQ(Run("template_open", {{"file", "Cert.tpl"}}), "");
  // Rows 2 to 39 are appended one at a time at the next free index, reaching 40. Index 40 is then
  // refused and the file is left as it was.
  for (int i = 2; i < 40; ++i) ASSERT_EQ(Run("template_row", {{"index", std::to_string(i)}, {"name", "R"}, {"value", "V"}}), "");
  const std::string full = ReadFile("ReportTemplates/Cert.tpl");
  EXPECT_NE(full.find("USER_FIELDS                =  40\r\n"), std::string::npos);
  EXPECT_NE(Run("template_row", {{"index", "40"}, {"name", "R"}, {"value", "V"}}), "");
  EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"), full);
}

TEST_F(ReportingPanelTest, AOnePageLogoIsCopiedWhereOnePageCertificatesTakeIt) {
  WriteFile("logos/acme.jpg", "JPEG bytes");
  ASSERT_EQ(Run("template_open", {{"file", "Cert.tpl"}}), "");
  ASSERT_EQ(Run("template_row", {{"index", "2"}, {"name", "<IMAGE_TOP_RIGHT>"}, {"value", "logos\\acme.jpg"}}), "");
  EXPECT_FALSE(fs::Exists("Images/OnePage_logo.jpg"));
  // While the type is 0, the <IMAGE_TOP_RIGHT> row is only written. Once the type is 4, the same
  // row also copies the image, found from its backslash path under the folder, to
  // Images/OnePage_logo.jpg.
  ASSERT_EQ(Run("template_set", {{"type", "4"}}), "");
  ASSERT_EQ(Run("template_row", {{"index", "2"}, {"name", "<IMAGE_TOP_RIGHT>"}, {"value", "logos\\acme.jpg"}}), "");
  EXPECT_EQ(ReadFile("Images/OnePage_logo.jpg"), "JPEG bytes");
  // A missing image gets a message back, yet unlike the refusals above the row is still saved with
  // the missing path.
  EXPECT_NE(Run("template_row", {{"index", "2"}, {"name", "<IMAGE_TOP_RIGHT>"}, {"value", "logos\\none.jpg"}}), "");
  EXPECT_NE(ReadFile("ReportTemplates/Cert.tpl").find("logos\\none.jpg"), std::string::npos);
}

TEST_F(ReportingPanelTest, TheFormShowsTheRowsAndEditsTheChosenOne) {
  // Choice 0 of the file list is a placeholder, so 1 picks Cert.tpl.
  ASSERT_EQ(Run("set", {{"key", "template_file"}, {"value", "1"}}), "");
  std::vector<PanelField> fields = ReportingPanelFields();
  const PanelField* rows = FindField(fields, "template_rows");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->columns, (std::vector<std::string>{"Row", "Name", "Value"}));
  // Rows are shown numbered from 1. No row is chosen yet, so the value editor starts disabled.
  EXPECT_EQ(rows->rows, (std::vector<std::vector<std::string>>{{"1", "<TITLE>", "Certificate"},
                                                               {"2", "<DEVICE_FIELD>", "<HDD_SN>"}}));
  ASSERT_NE(FindField(fields, "template_row_value"), nullptr);
  EXPECT_FALSE(FindField(fields, "template_row_value")->enabled);
  const std::string first_version = FindField(fields, "template_preview")->value;
  EXPECT_FALSE(first_version.empty());

  // The table's value is zero-based, so 1 picks the row shown as 2; setting the value field then
  // saves the file at once.
  ASSERT_EQ(Run("set", {{"key", "template_rows"}, {"value", "1"}}), "");
  ASSERT_EQ(Run("set", {{"key", "template_row_value"}, {"value", "<HDD_MODEL>"}}), "");
  EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl"), Replaced(kCert, "\"<HDD_SN>\"", "\"<HDD_MODEL>\""));
  fields = ReportingPanelFields();
  EXPECT_EQ(FindField(fields, "template_row_value")->value, "<HDD_MODEL>");
  EXPECT_NE(FindField(fields, "template_preview")->value, first_version);

  std::string png, type;
  ASSERT_TRUE(ReportingPanelPicture("template_preview", png, type));
  EXPECT_EQ(type, "image/png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  // The page is drawn as wide as the preview asks (the PNG header's width, big-endian).
  EXPECT_EQ(png.substr(16, 4), std::string("\0\0\x03\x52", 4));

  // Delete removes the chosen row. Save As turns Copy.txt into Copy.tpl, writes the current
  // template there and selects the copy, which is choice 2 after the placeholder and Cert.tpl.
  ASSERT_EQ(Run("run", {{"button", "template_delete_row"}}), "");
  EXPECT_EQ(ReadFile("ReportTemplates/Cert.tpl").find("<HDD_MODEL>"), std::string::npos);
  ASSERT_EQ(Run("run", {{"button", "template_save_as"}, {"argument", "Copy.txt"}}), "");
  EXPECT_EQ(ReadFile("ReportTemplates/Copy.tpl"), ReadFile("ReportTemplates/Cert.tpl"));
  EXPECT_EQ(FindField(ReportingPanelFields(), "template_file")->choices, (std::vector<std::string>{"(choose a report template)", "Cert.tpl", "Copy.tpl"}));
  EXPECT_EQ(FindField(ReportingPanelFields(), "template_file")->value, "2");
}

TEST_F(ReportingPanelTest, LabelRowsTakeTheirStyleBitsFromTheAlignmentAndBold) {
  LabelTemplate t;
  t.name = "Drive.lbl";
  t.columns[0].rows = {{"<HDD_SN_TEXT>", 0}, {"<HDD_SN_BARCODE>", kRowBold}};
  WriteFile("LabelTemplates/Drive.lbl", FormatLabelTemplate(t));
  ASSERT_EQ(Run("run", {{"button", "show_labels"}}), "");
  ASSERT_EQ(Run("set", {{"key", "label_file"}, {"value", "1"}}), "");
  // label_column1 is the first column's table, and value 1 picks its second row. The alignment,
  // vertical alignment and bold settings then set the column's alignments and rewrite that row's
  // style, giving kRowCentred | kRowBottom with bold cleared.
  ASSERT_EQ(Run("set", {{"key", "label_column1"}, {"value", "1"}}), "");
  ASSERT_EQ(Run("set", {{"key", "label_row_align"}, {"value", "2"}}), "");
  ASSERT_EQ(Run("set", {{"key", "label_row_valign"}, {"value", "1"}}), "");
  ASSERT_EQ(Run("set", {{"key", "label_row_bold"}, {"value", "0"}}), "");
  // Here the column argument is zero-based, so 1 is the second column, shown as label_column2. The
  // text is cut at " || ", which leaves "<TEXT>: Erased".
  ASSERT_EQ(Run("label_row", {{"column", "1"}, {"index", "0"}, {"text", "<TEXT>: Erased || 17"}}), "");
  ASSERT_EQ(Run("set", {{"key", "label_width"}, {"value", "2.25"}}), "");
  // A zero width and a text holding a double quote are both refused, so the file below carries
  // only the accepted edits.
  EXPECT_NE(Run("set", {{"key", "label_width"}, {"value", "0"}}), "");
  EXPECT_NE(Run("label_row", {{"column", "1"}, {"index", "1"}, {"text", "say \"hi\""}}), "");

  LabelTemplate expected = t;
  expected.width = 2.25;
  expected.columns[0].alignment = 2;
  expected.columns[0].valignment = 1;
  expected.columns[0].rows[1].style = kRowCentred | kRowBottom;
  expected.columns[1].rows = {{"<TEXT>: Erased", kRowCentred | kRowBold}};
  EXPECT_EQ(ReadFile("LabelTemplates/Drive.lbl"), FormatLabelTemplate(expected));

  const std::vector<PanelField> fields = ReportingPanelFields();
  // The row table spells the style bits as words: the centred bit as Center, no bottom bit as Top,
  // and the bold bit as Bold.
  EXPECT_EQ(FindField(fields, "label_column2")->rows,
            (std::vector<std::vector<std::string>>{{"1", "<TEXT>: Erased", "Center", "Top", "Bold"}}));
  std::string png, type;
  ASSERT_TRUE(ReportingPanelPicture("label_preview", png, type));
  EXPECT_EQ(png.substr(0, 4), "\x89PNG");
  // The test print needs the sample device: without it nothing is queued and the operator
  // is told why.
  const int queued = PrintQueueCount();
  EXPECT_NE(Run("run", {{"button", "label_test_print"}}), "");
  WriteSampleDevice();
  ASSERT_EQ(Run("run", {{"button", "label_test_print"}}), "");
  EXPECT_EQ(PrintQueueCount(), queued + 1);
}

TEST_F(ReportingPanelTest, QrElementsAreEditedAndShownAsTheCodeHoldsThem) {
  WriteSampleDevice();
  QrTemplate t;
  t.name = "Device.qrt";
  t.elements = {"<HDD_SN_TEXT>"};
  WriteFile("QRTemplates/Device.qrt", FormatQrTemplate(t));
  ASSERT_EQ(Run("run", {{"button", "show_qr"}}), "");
  ASSERT_EQ(Run("set", {{"key", "qr_file"}, {"value", "1"}}), "");
  // qr_add appends an element that qr_element then fills. Format 1 is kQrCsv, while format 3 and a
  // 33-character element are refused, so the file holds both elements in CSV form.
  ASSERT_EQ(Run("run", {{"button", "qr_add"}}), "");
  ASSERT_EQ(Run("set", {{"key", "qr_element"}, {"value", "<HDD_MFG_MODEL>"}}), "");
  ASSERT_EQ(Run("set", {{"key", "qr_format"}, {"value", "1"}}), "");
  EXPECT_NE(Run("set", {{"key", "qr_format"}, {"value", "3"}}), "");
  EXPECT_NE(Run("set", {{"key", "qr_element"}, {"value", std::string(33, 'x')}}), "");
  t.format = kQrCsv;
  t.elements.push_back("<HDD_MFG_MODEL>");
  EXPECT_EQ(ReadFile("QRTemplates/Device.qrt"), FormatQrTemplate(t));
  const std::vector<PanelField> fields = ReportingPanelFields();
  // The content field shows the code filled in from the sample device log, so that device's values
  // appear in it.
  EXPECT_NE(FindField(fields, "qr_content")->value.find("SN7733101"), std::string::npos) << FindField(fields, "qr_content")->value;
  EXPECT_NE(FindField(fields, "qr_content")->value.find("DA4064"), std::string::npos);
  std::string png, type;
  ASSERT_TRUE(ReportingPanelPicture("qr_preview", png, type));
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(ReportingPanelTest, BrowsingOpensOnlyListedReports) {
  // ScriptedConsole collects the documents the panel asks to open, and they are read back at the
  // end.
  ScriptedConsole console;
  WriteFile("Reports/2025/March/Cert_SN1.pdf", "%PDF-1.4");
  WriteFile("Reports/2025/April/Cert_SN2.pdf", "%PDF-1.4");
  ASSERT_EQ(Run("run", {{"button", "show_reports"}}), "");
  // A year of ../.. would leave Reports and is refused. The months of 2025 are then listed by row
  // key, April before March.
  EXPECT_NE(Run("set", {{"key", "browse_year"}, {"value", "../.."}}), "");
  ASSERT_EQ(Run("set", {{"key", "browse_year"}, {"value", "2025"}}), "");
  std::vector<PanelField> fields = ReportingPanelFields();
  EXPECT_EQ(FindField(fields, "browse_months")->row_keys, (std::vector<std::string>{"April", "March"}));
  EXPECT_FALSE(FindField(fields, "browse_open")->enabled);
  ASSERT_EQ(Run("set", {{"key", "browse_months"}, {"value", "March"}}), "");
  // A name that climbs into another month can be selected, but opening it is refused; only a file
  // listed for the chosen month opens.
  ASSERT_EQ(Run("set", {{"key", "browse_files"}, {"value", "../April/Cert_SN2.pdf"}}), "");
  EXPECT_NE(Run("run", {{"button", "browse_open"}}), "");
  ASSERT_EQ(Run("set", {{"key", "browse_files"}, {"value", "Cert_SN1.pdf"}}), "");
  fields = ReportingPanelFields();
  EXPECT_EQ(FindField(fields, "browse_files")->rows[0][0], "Cert_SN1.pdf");
  // The size column gives the byte count of the eight-character content written above.
  EXPECT_EQ(FindField(fields, "browse_files")->rows[0][1], "8 B");
  ASSERT_EQ(Run("run", {{"button", "browse_open"}}), "");
  EXPECT_EQ(console.Documents(), (std::vector<std::string>{"Reports/2025/March/Cert_SN1.pdf"}));
}

}  // namespace
