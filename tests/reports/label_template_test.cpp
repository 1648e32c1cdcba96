/*
 * Tests the text form of label and QR templates. Parsing must fill LabelTemplate and QrTemplate,
 * and formatting must give back the exact bytes. It also covers the 32-row cap per column, the
 * length cuts on row text and QR elements, and the row editor's padded one-line form. The rest
 * covers the element vocabularies and saving and loading inside a temporary folder. kDriveLabel
 * and kDeviceQr are the reference bytes, and DriveLabelInMemory builds the same label field by
 * field, so formatting can be checked without parsing first.
 */
#include "reports/label_template.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fs.h"
#include "support/temp_folder.h"

namespace {

// Reference label bytes that the round trip compares exactly: CR LF line ends, blank lines before
// the column headers, and headers padded as " [COLUMN1] ". Numbers are written with three
// decimals. ROW0_STYLE 17 is what kRowCentred | kRowBold parse to, and COLUMN2 carries no SIZE
// line.
const char kDriveLabel[] =
    "[LABEL_TEMPLATE]\r\n"
    "  TYPE           =  0\r\n"
    "  ORIENTATION    =  1\r\n"
    "  WIDTH          =  4.000\r\n"
    "  HEIGHT         =  2.000\r\n"
    "  TOP            =  0.100\r\n"
    "  BOTTOM         =  0.100\r\n"
    "  LEFT           =  0.500\r\n"
    "  RIGHT          =  0.125\r\n"
    "  SCALE          =  1.000\r\n"
    "  FONT           =  1\r\n"
    "  VLINES         =  6\r\n"
    "\r\n [COLUMN1] \r\n"
    "   SIZE          = 60\r\n"
    "   ALIGNMENT     = 2\r\n"
    "   VALIGNMENT    = 0\r\n"
    "   ELEMENTS      = 2\r\n"
    "   ROW0          = \"<HDD_MFG_MODEL>\"\r\n"
    "   ROW0_STYLE    = 17\r\n"
    "   ROW1          = \"<TEXT>: Wiped\"\r\n"
    "   ROW1_STYLE    = 0\r\n"
    "\r\n [COLUMN2] \r\n"
    "   ALIGNMENT     = 1\r\n"
    "   VALIGNMENT    = 2\r\n"
    "   ELEMENTS      = 1\r\n"
    "   ROW0          = \"<QRCODE>: device\"\r\n"
    "   ROW0_STYLE    = 4\r\n";

// FORMAT 1 parses as kQrCsv. The ELEMENTS lines are indented by three spaces, not two, and the
// formatter must reproduce that indentation to match byte for byte.
const char kDeviceQr[] =
    "[QRCODE_TEMPLATE]\r\n"
    "  TYPE           = 0\r\n"
    "  FORMAT         = 1\r\n"
    "   ELEMENTS      = 2\r\n"
    "   ELEMENT0      = \"<HDD_SN_TEXT>\"\r\n"
    "   ELEMENT1      = \"<ERASURE_RESULTS>\"\r\n";

LabelTemplate DriveLabelInMemory() {
  LabelTemplate t;
  t.orientation = 1;
  t.top = t.bottom = 0.1;
  t.left = 0.5;
  t.right = 0.125;
  t.font = 1;
  t.vlines = 6;
  t.columns[0].size = 60;
  t.columns[0].alignment = 2;
  t.columns[0].rows = {{"<HDD_MFG_MODEL>", kRowCentred | kRowBold}, {"<TEXT>: Wiped", 0}};
  t.columns[1].alignment = 1;
  t.columns[1].valignment = 2;
  t.columns[1].rows = {{"<QRCODE>: device", kRowVCentred}};
  return t;
}

// Builds an ELEMENTS line with the `declared` count, followed by `written` ROWn/ROWn_STYLE pairs
// whose text is "rN" and style is N. For example, (2, 1) declares two rows but writes only ROW0,
// so the declared count and the rows present can disagree.
std::string ColumnWithRows(int declared, int written) {
  std::string text = "   ELEMENTS      = " + std::to_string(declared) + "\r\n";
  for (int i = 0; i < written; ++i) {
    text += "   ROW" + std::to_string(i) + "          = \"r" + std::to_string(i) + "\"\r\n";
    text += "   ROW" + std::to_string(i) + "_STYLE    = " + std::to_string(i) + "\r\n";
  }
  return text;
}

// The parsed template and the hand-built one must both format to kDriveLabel, so key spacing, CR
// LF and number formatting all have to match.
TEST(LabelTemplateFile, RoundTripsByteForByte) {
  LabelTemplate t;
  ASSERT_TRUE(ParseLabelTemplate(kDriveLabel, t));
  EXPECT_EQ(t.orientation, 1);
  EXPECT_DOUBLE_EQ(t.right, 0.125);
  ASSERT_EQ(t.columns[0].rows.size(), 2u);
  EXPECT_EQ(t.columns[0].rows[0].style, kRowCentred | kRowBold);
  ASSERT_EQ(t.columns[1].rows.size(), 1u);
  EXPECT_EQ(t.columns[1].rows[0].text, "<QRCODE>: device");
  EXPECT_EQ(t.columns[1].alignment, 1);
  EXPECT_EQ(FormatLabelTemplate(t), kDriveLabel);
  EXPECT_EQ(FormatLabelTemplate(DriveLabelInMemory()), kDriveLabel);
}

// Column 1 declares and writes 40 rows but keeps only 32, so index 31 holds "r31" with style 31,
// and column 2 still keeps its own single row.
TEST(LabelTemplateFile, EachColumnKeepsThirtyTwoRowsOfItsOwn) {
  const std::string text = "[LABEL_TEMPLATE]\r\n  TYPE = 1\r\n\r\n [COLUMN1] \r\n   SIZE = 100\r\n" +
                           ColumnWithRows(40, 40) + "\r\n [COLUMN2] \r\n" + ColumnWithRows(1, 1);
  LabelTemplate t;
  ASSERT_TRUE(ParseLabelTemplate(text, t));
  ASSERT_EQ(t.columns[0].rows.size(), 32u);
  EXPECT_EQ(t.columns[0].rows[31].text, "r31");
  EXPECT_EQ(t.columns[0].rows[31].style, 31);
  ASSERT_EQ(t.columns[1].rows.size(), 1u);

  // Column 1 declares more rows than it holds: the second column's rows are not borrowed.
  const std::string short_column = "[LABEL_TEMPLATE]\r\n\r\n [COLUMN1] \r\n" + ColumnWithRows(2, 1) +
                                   "\r\n [COLUMN2] \r\n" + ColumnWithRows(2, 2);
  // Reparsing into the same `t` must replace the 32 rows from the first parse rather than append
  // to them.
  ASSERT_TRUE(ParseLabelTemplate(short_column, t));
  ASSERT_EQ(t.columns[0].rows.size(), 2u);
  // Column 1's missing ROW1 stays empty even though column 2 supplies a ROW1 of "r1".
  EXPECT_EQ(t.columns[0].rows[1].text, "");
}

TEST(LabelTemplateFile, DefaultsAndLimits) {
  LabelTemplate t;
  // LF-only line ends and a lone TYPE key are enough to parse. TYPE 2 maps to kLabelBattery, and
  // unset keys keep scale 1, width 4 and column size 100.
  ASSERT_TRUE(ParseLabelTemplate("[LABEL_TEMPLATE]\n  TYPE = 2\n", t));
  EXPECT_EQ(t.type, kLabelBattery);
  EXPECT_DOUBLE_EQ(t.scale, 1.0);
  EXPECT_DOUBLE_EQ(t.width, 4);
  EXPECT_EQ(t.columns[0].size, 100);
  EXPECT_FALSE(ParseLabelTemplate("", t));
  // Text without a [LABEL_TEMPLATE] section fails, whether it is empty or is a QR template.
  EXPECT_FALSE(ParseLabelTemplate("[QRCODE_TEMPLATE]\r\n", t));

  LabelTemplate big;
  // Each row is 300 'x' followed by a quoted "q", and there are 40 rows. After format and parse,
  // 32 rows remain, and the first is cut to 260 'x', so the quotes fall past the cut.
  big.columns[0].rows.assign(40, LabelRow{std::string(300, 'x') + "\"q\"", 0});
  LabelTemplate back;
  ASSERT_TRUE(ParseLabelTemplate(FormatLabelTemplate(big), back));
  ASSERT_EQ(back.columns[0].rows.size(), 32u);
  EXPECT_EQ(back.columns[0].rows[0].text, std::string(260, 'x'));
}

// LabelRowText pads the text to at least 200 characters and then appends " || " and the decimal
// style; ParseLabelRowText must recover both parts. The row whose text itself contains "||" and
// the empty row must also survive the round trip.
TEST(LabelTemplateEditor, RowTextRoundTrips) {
  const LabelRow rows[] = {{"<HDD_SN_BARCODE>", 1}, {"<TEXT>: a || b", kRowBold | kRowBottom}, {"", 0}};
  for (const LabelRow& row : rows) {
    std::string text = LabelRowText(row);
    // Example: "<HDD_SN_BARCODE>" with style 1 gives 200 + 4 + 1 = 205 characters.
    EXPECT_EQ(text.size(), std::max<size_t>(row.text.size(), 200) + 4 + std::to_string(row.style).size());
    LabelRow back = ParseLabelRowText(text);
    EXPECT_EQ(back.text, row.text);
    EXPECT_EQ(back.style, row.style);
  }
  // "<BAR_FULL>" is 10 characters, padded to 200 with spaces. From position 195 come the last 5
  // pad spaces, then " || 16".
  EXPECT_EQ(LabelRowText({"<BAR_FULL>", 16}).substr(195), "      || 16");
  // Text without the separator is taken whole as the row text.
  EXPECT_EQ(ParseLabelRowText("<TEXT>: hi").text, "<TEXT>: hi");
}

// A parsed QR template and a hand-built one must both format to kDeviceQr. A 48-character element
// ("<TEXT>: " plus 40 'z') comes back cut to 32 characters.
TEST(QrTemplateFile, RoundTripsByteForByteAndCutsElements) {
  QrTemplate t;
  ASSERT_TRUE(ParseQrTemplate(kDeviceQr, t));
  EXPECT_EQ(t.format, kQrCsv);
  ASSERT_EQ(t.elements.size(), 2u);
  EXPECT_EQ(FormatQrTemplate(t), kDeviceQr);

  QrTemplate made;
  made.format = kQrCsv;
  made.elements = {"<HDD_SN_TEXT>", "<ERASURE_RESULTS>"};
  EXPECT_EQ(FormatQrTemplate(made), kDeviceQr);

  made.elements = {"<TEXT>: " + std::string(40, 'z')};
  QrTemplate back;
  ASSERT_TRUE(ParseQrTemplate(FormatQrTemplate(made), back));
  ASSERT_EQ(back.elements.size(), 1u);
  EXPECT_EQ(back.elements[0].size(), 32u);
}

// Checks the sizes, the order and the ends of both element lists. "<USER_FIELD" has no closing
// bracket, so it also matches numbered forms such as "<USER_FIELD1>".
TEST(LabelVocabulary, ElementListsAsTheEditorsOfferThem) {
  const std::vector<std::string>& qr = QrElements();
  ASSERT_EQ(qr.size(), 39u);
  EXPECT_EQ(qr.front(), "<HDD_MFG_MODEL>");
  EXPECT_EQ(qr[13], "<DEVICE_FLEXSTRING1>");
  EXPECT_EQ(qr.back(), "<USER_FIELD");

  const std::vector<std::string>& label = LabelElements();
  ASSERT_EQ(label.size(), 79u);
  EXPECT_EQ(label.front(), "<IMAGE>");
  EXPECT_EQ(label.back(), "<USER_FIELD");
  // Rows are matched to the first element found in their text, so no element may hide a
  // later one that contains it.
  for (size_t i = 0; i < label.size(); ++i) {
    // For each pair with i before j, label[j] must not contain label[i]. Otherwise first-found
    // matching would pick label[i] for rows meant for label[j].
    for (size_t j = i + 1; j < label.size(); ++j) {
      EXPECT_EQ(label[j].find(label[i]), std::string::npos) << label[i] << " hides " << label[j];
    }
  }
}

// Log reads HBserver.log from the temporary folder, so tests can check the messages that saving
// and loading write there.
class LabelTemplateFiles : public TempFolderTest {
 protected:
  std::string Log() { return ReadFile("HBserver.log"); }
};

TEST_F(LabelTemplateFiles, SavedUnderTheirExtensionAndLoadedBack) {
  // The name is given as "Drive.txt" but the file is written as LabelTemplates/Drive.lbl, so the
  // extension is replaced with .lbl.
  ASSERT_TRUE(SaveLabelTemplate("Drive.txt", DriveLabelInMemory()));
  EXPECT_EQ(ReadFile("LabelTemplates/Drive.lbl"), kDriveLabel);
  LabelTemplate label;
  // Loading by the bare name sets label.name to "Drive" and writes the parsed fields, such as
  // "orientation = 1", to the log.
  ASSERT_TRUE(LoadLabelTemplate("Drive", label));
  EXPECT_EQ(label.name, "Drive");
  EXPECT_EQ(FormatLabelTemplate(label), kDriveLabel);
  EXPECT_NE(Log().find("orientation = 1\n"), std::string::npos);

  QrTemplate qr;
  qr.format = kQrCsv;
  qr.elements = {"<HDD_SN_TEXT>", "<ERASURE_RESULTS>"};
  // "device.lbl" is saved as QRTemplates/device.qrt, so QR templates get their own folder and
  // extension.
  ASSERT_TRUE(SaveQRTemplate("device.lbl", qr));
  EXPECT_EQ(ReadFile("QRTemplates/device.qrt"), kDeviceQr);
  QrTemplate loaded;
  ASSERT_TRUE(LoadQRTemplate("device", loaded));
  EXPECT_EQ(loaded.elements, qr.elements);
}

TEST_F(LabelTemplateFiles, MissingOrOutsideTemplatesAreNotFound) {
  // secret.lbl sits outside the template folders, so the "../secret" loads and saves below must
  // neither read it nor overwrite it.
  WriteFile("secret.lbl", kDriveLabel);
  LabelTemplate label;
  QrTemplate qr;
  EXPECT_FALSE(LoadLabelTemplate("Gone", label));
  // A missing template is logged with its name and the type LABEL or QR, surrounded by newlines.
  EXPECT_NE(Log().find("\nCould not find template 'Gone' of type LABEL\n\n"), std::string::npos);
  EXPECT_FALSE(LoadLabelTemplate("../secret", label));
  EXPECT_FALSE(LoadQRTemplate("Gone", qr));
  EXPECT_NE(Log().find("\nCould not find template 'Gone' of type QR\n\n"), std::string::npos);
  EXPECT_FALSE(SaveLabelTemplate("../secret", label));
  // The refused save leaves the outside file byte-identical to what was written.
  EXPECT_EQ(ReadFile("secret.lbl"), kDriveLabel);
}

}  // namespace
