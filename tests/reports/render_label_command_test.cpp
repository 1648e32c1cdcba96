// `hbserver render-label` on golden device logs, read back by zbarimg and poppler; and QR
// codes of templates whose content is too long before its blank runs are collapsed.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "label_test_support.h"
#include "platform/fs.h"
#include "reports/label_draw.h"
#include "reports/log_writer.h"
#include "sample_log.h"
#include "support/temp_folder.h"
#include "sysinfo_fixture.h"

namespace {

// Each test starts from a temporary folder holding one golden device log, a structured system XML
// and a saved QR template named "DevQR" that the label tests embed.
class RenderLabelTest : public TempFolderTest {
 protected:
  // SetUp runs once per test, so every case sees the same log and template no matter what earlier
  // tests saved; WriteDeviceLog must report 1 for the log to count as written.
  void SetUp() override {
    TempFolderTest::SetUp();
    ASSERT_TRUE(fs::CreateDirectories("logs"));
    ASSERT_EQ(WriteDeviceLog("logs/SN7733101.log", SampleLogContent()), 1);
    WriteFile("logs/sysinfo_5CD1234XYZ.xml", kStructuredSysinfo);
    QrTemplate qr;
    // The element order sets the line order of the decoded QR text: drive serial, then system
    // serial, then the manufacturer and model, as the expected "SN7733101 \nPC77 \n... \n\n"
    // shows.
    qr.elements = {"<HDD_SN_TEXT>", "<SYSTEM_SN>", "<HDD_MFG_MODEL>"};
    ASSERT_TRUE(SaveQRTemplate("DevQR", qr));
  }
  // Builds a two-column drive label. Column 0 holds text, the drive serial in bold and a serial
  // barcode. Column 1 holds the DevQR code, centred both ways.
  static LabelTemplate DriveLabel(int orientation, double width, double height) {
    LabelTemplate t;
    t.orientation = orientation;
    t.width = width;
    t.height = height;
    // The size is a percentage of the label width: the rules test below gives column 0 a size of
    // 60 and expects its rule to end near 812 * 0.6 pixels.
    t.columns[0].size = 55;
    t.columns[0].rows = {{"<HDD_MFG_MODEL>", 0}, {"<HDD_SN_TEXT>", kRowBold}, {"<ERASURE_RESULTS>", 0},
                         {"<HDD_SN_BARCODE>", 0}};
    t.columns[1].rows = {{"<QRCODE>: DevQR", kRowCentred | kRowVCentred}};
    return t;
  }
  // Runs a shell command and returns its whole standard output, read in 4096-byte chunks until
  // fread returns 0; pclose then waits for the child to end.
  static std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
  }
};

// The four cases cover the default PNG, a 300 dpi PNG, a PDF with orientation 2 at 4 x 2.5 inches,
// and a portrait 2 x 4 inch PNG, all decoded back to the same QR text and barcode.
TEST_F(RenderLabelTest, GoldenLogLabelsDecode) {
  struct {
    int orientation;
    double width, height;
    const char* out;
    const char* dpi;
  } cases[] = {{0, 4, 2, "drive.png", ""},
               {0, 4, 2, "drive300.png", "--dpi 300"},
               {2, 4, 2.5, "drive.pdf", ""},
               {1, 2, 4, "portrait.png", ""}};
  for (const auto& c : cases) {
    // Each case saves "Drive" again, overwriting the previous case's template so the command picks
    // up this case's orientation and size.
    ASSERT_TRUE(SaveLabelTemplate("Drive", DriveLabel(c.orientation, c.width, c.height)));
    std::remove("HBserver.log");  // this process's own lines
    std::string err;
    // When dpi is empty, the command ends with a trailing space; the output format is chosen by
    // the file extension.
    ASSERT_EQ(RunHbserver(std::string("render-label Drive logs/SN7733101.log ") + c.out + " " + c.dpi, &err), 0)
        << err;
    // A render is no server run: it leaves no server log behind.
    EXPECT_FALSE(fs::Exists("HBserver.log"));
    std::string image = c.out;
    // The PDF is checked with pdfinfo first: 4 x 2.5 inches at 72 points per inch gives 288 x 180
    // pts. It is then rasterised at 203 dpi into fromPdf.png, and -singlefile drops the
    // page-number suffix.
    if (image.ends_with(".pdf")) {
      std::string info = Output("pdfinfo drive.pdf");
      EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
      EXPECT_NE(info.find("Page size:       288 x 180 pts"), std::string::npos) << info;
      ASSERT_EQ(std::system("pdftoppm -r 203 -png -singlefile drive.pdf fromPdf"), 0);
      image = "fromPdf.png";
    }
    EXPECT_EQ(ZbarRead(image, "qrcode"), "SN7733101 \nPC77 \nSanDisk - DA4064 \n\n") << c.out;
    // The code39 barcode carries the drive serial alone, while the QR code carries all three
    // template elements.
    EXPECT_EQ(ZbarRead(image, "code39"), "SN7733101\n") << c.out;
  }
  // The code's picture is kept next to the reports, named after the device.
  bool found = false;
  // The search is recursive because the test fixes only the picture's file name, not the folder it
  // lands in.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder_)) {
    found = found || e.path().filename() == "QR_Device_SN7733101.png";
  }
  EXPECT_TRUE(found);
}

// One 60% column with two rule rows. The column rule must stop at the column's right edge, and the
// full rule at the label's right edge.
TEST_F(RenderLabelTest, ColumnRuleStopsAtTheColumnAndFullRuleAtTheEdge) {
  LabelTemplate t;
  t.columns[0].size = 60;
  t.columns[0].rows = {{"<BAR_COLUMN>", 0}, {"<BAR_FULL>", 0}};
  ASSERT_TRUE(SaveLabelTemplate("Rules", t));
  ASSERT_EQ(RunHbserver("render-label Rules logs/SN7733101.log rules.png"), 0);
  cairo_surface_t* png = cairo_image_surface_create_from_png("rules.png");
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // 812 px is the default 4-inch width at 203 dpi, matching the 384 px that Mine.lbl gives at
  // --dpi 96 (4 * 96).
  ASSERT_EQ(cairo_image_surface_get_width(png), 812);
  // The two rules are looked for in two successive 7-pixel bands at the top of the image.
  DarkBox column = FindDark(png, 0, 0, 812, 7);
  DarkBox full = FindDark(png, 0, 7, 812, 14);
  cairo_surface_destroy(png);
  ASSERT_TRUE(column.found && full.found);
  EXPECT_EQ(column.left, 0);
  // 812 * 0.6 = 487.2, so the 1.5 tolerance covers rounding to a whole pixel.
  EXPECT_NEAR(column.right, 812 * 0.6, 1.5);
  // 811 is the last pixel column of an 812-pixel-wide image.
  EXPECT_EQ(full.right, 811);
}

// Each case gives the arguments, the expected exit status and text that stderr must contain. The
// table shows status 2 for argument errors, 4 for an unknown template, 3 for a missing log and 5
// for an unwritable output.
TEST_F(RenderLabelTest, BadArgumentsAndMissingInputsFailClearly) {
  LabelTemplate t;
  t.columns[0].rows = {{"<HDD_SN_TEXT>", 0}};
  ASSERT_TRUE(SaveLabelTemplate("Plain", t));
  // The same template is also written as a file, so the last case can name Mine.lbl by path
  // instead of by saved name.
  WriteFile("Mine.lbl", FormatLabelTemplate(t));
  struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"", 2, "usage"},
      {"Plain logs/SN7733101.log", 2, "usage"},
      {"Plain logs/SN7733101.log out.jpg", 2, ".png or .pdf"},
      {"Plain logs/SN7733101.log out.png --dpi 0", 2, "--dpi"},
      {"Plain logs/SN7733101.log out.png --dpi", 2, "--dpi"},
      {"Nope logs/SN7733101.log out.png", 4, "label template 'Nope'"},
      {"Plain logs/none.log out.png", 3, "device log 'logs/none.log'"},
      {"Plain logs/SN7733101.log nodir/out.png", 5, "cannot write nodir/out.png"},
      {"Mine.lbl logs/SN7733101.log mine.png --dpi 96", 0, ""},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(RunHbserver(std::string("render-label ") + c.args, &err), c.status) << c.args;
    // For the successful case, says is empty, and find of an empty string returns 0, so only the
    // status is really checked.
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << ": " << err;
  }
  cairo_surface_t* png = cairo_image_surface_create_from_png("mine.png");
  EXPECT_EQ(cairo_image_surface_get_width(png), 384);
  cairo_surface_destroy(png);
  // A failed write must not create the missing output directory.
  EXPECT_FALSE(fs::Exists("nodir"));
}

// Each of the 39 elements expands to 47 + 36 characters of padded names, about 3237 characters in
// all. That is over 3000 before collapsing; after collapsing, each blank run becomes one space.
TEST_F(RenderLabelTest, LongQrContentIsEncodedWithItsBlankRunsCollapsed) {
  QrTemplate qr;
  for (int i = 0; i < 39; ++i) qr.elements.push_back("<HDD_MFG_MODEL>");
  ASSERT_TRUE(SaveQRTemplate("Long", qr));
  report_device_struct dev;
  dev.manufacturer = "SanDisk" + std::string(40, ' ');
  dev.model = "DA4064" + std::string(30, ' ');
  // The serial contains a path step, so the picture name is built with CleanNamePart, and the
  // final count proves exactly one file was written, inside qr.
  dev.serial = "../SN1";
  std::string content;
  ASSERT_TRUE(QrContent("Long", &dev, nullptr, content));
  ASSERT_GT(content.size(), 3000u);
  QrModules modules;
  ASSERT_TRUE(CreateQRFromTemplate("Long", &dev, nullptr, "qr", modules));
  std::string picture = "qr/QR_Device_" + fs::CleanNamePart(dev.serial) + ".png";
  ASSERT_TRUE(fs::Exists(picture));
  std::string expected;
  for (int i = 0; i < 39; ++i) expected += "SanDisk - DA4064 \n";
  // Expected text: 39 collapsed "manufacturer - model " lines, then the trailing empty line every
  // QR content ends with.
  EXPECT_EQ(ZbarRead(picture, "qrcode"), expected + "\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("qr"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
