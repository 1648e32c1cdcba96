// The layout of labels, read back from the pixels DrawLabel leaves: margins, barcode bands,
// the row limit and the QR square of crowded or QR-only columns.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "label_test_support.h"
#include "reports/label_draw.h"
#include "support/temp_folder.h"

namespace {

// At 203 dots per inch, a 4 × 2 inch label becomes an 812 × 406 pixel canvas.
constexpr double kDpi = 203;

// Each test draws into `surface_`, which Draw replaces and TearDown destroys. dev_.system points
// at sys_, so the drive and system fields resolve together.
class LabelLayoutTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    dev_.serial = "SN7733101";
    dev_.system_info_file = "sysinfo_PC77.xml";
    sys_.serial = "PC77";
    sys_.serial_number = "PC77";
    dev_.system = &sys_;
    // The QR tests use the saved template "DevQR", whose only element is the drive serial text.
    QrTemplate qr;
    qr.elements = {"<HDD_SN_TEXT>"};
    ASSERT_TRUE(SaveQRTemplate("DevQR", qr));
  }
  void TearDown() override {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    TempFolderTest::TearDown();
  }
  // Draws `t` on a canvas of the label's size.
  void Draw(const LabelTemplate& t) {
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    // The + 0.5 rounds to the nearest pixel, so 4 inches gives 812.
    w_ = static_cast<int>(t.width * kDpi + 0.5);
    h_ = static_cast<int>(t.height * kDpi + 0.5);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w_, h_);
    cairo_t* cr = cairo_create(surface_);
    DrawLabel(cr, w_, h_, kDpi, t, &dev_, &sys_);
    cairo_destroy(cr);
  }
  // Searches the given rectangle of the current canvas with FindDark. The tests read `found` and
  // the box edges.
  DarkBox Dark(int x0, int y0, int x1, int y1) { return FindDark(surface_, x0, y0, x1, y1); }
  DarkBox All() { return Dark(0, 0, w_, h_); }

  report_device_struct dev_;
  report_system_struct sys_;
  cairo_surface_t* surface_ = nullptr;
  int w_ = 0, h_ = 0;
};

// Only the name, size and orientation are set; columns, margins and fonts keep the template's
// defaults.
LabelTemplate Label(double width, double height, int orientation = 0) {
  LabelTemplate t;
  t.name = "test";
  t.width = width;
  t.height = height;
  t.orientation = orientation;
  return t;
}

// For a 4 × 2 inch label, a fifth is 0.8 inch across and 0.4 inch down. Left 1.0 is dropped (x 0),
// while left 0.5 keeps 0.5 × 203 = 101.5, so x 101. A negative left also gives x 0. Top 0.2 gives
// 40.6 pixels, putting the rule's centre at 44, about 3 pixels below the flow's top, as in the
// margin-less cases.
TEST_F(LabelLayoutTest, MarginsWiderThanAFifthAreDropped) {
  struct {
    double left, top;
    int x, y;  // where the rule starts
  } cases[] = {{1.0, 0, 0, 3}, {0.5, 0, 101, 3}, {0.5, 0.5, 101, 3}, {-0.2, 0.2, 0, 44}};
  for (const auto& c : cases) {
    LabelTemplate t = Label(4, 2);
    t.left = c.left;
    t.top = c.top;
    t.columns[0].rows = {{"<BAR_COLUMN>", 0}};
    Draw(t);
    DarkBox rule = All();
    ASSERT_TRUE(rule.found) << c.left;
    EXPECT_NEAR(rule.left, c.x, 1) << "left " << c.left;
    // 0.5 inch is above a fifth of a 2-inch height: no top margin.
    EXPECT_NEAR((rule.top + rule.bottom) / 2.0, c.y, 1.5) << "top " << c.top;
  }
}

// The band is a share of the canvas height h_. For 4 × 2, 0.18 × 406 = 73.08; for 2 × 4, 0.08 ×
// 812 = 64.96. With one row on 4 × 2, foot = 406 − 2 − 73 = 331.
TEST_F(LabelLayoutTest, BarcodeBandsAreEighteenOrEightPercentOfTheHeight) {
  struct {
    double width, height;
    int orientation, rows;
    double band;
  } cases[] = {{4, 2, 0, 1, 0.18}, {4, 2, 2, 2, 0.18}, {2, 4, 1, 1, 0.08}, {2, 4, 3, 2, 0.08}};
  for (const auto& c : cases) {
    LabelTemplate t = Label(c.width, c.height, c.orientation);
    t.columns[0].rows = {{"<HDD_SN_BARCODE>", 0}, {"<TEXT>: MMMMMMMM", 0}};
    // Only the cases marked with two rows get a second barcode below the text row.
    if (c.rows == 2) t.columns[0].rows.push_back({"<SYSTEM_SN_BARCODE>", 0});
    Draw(t);
    double band = c.band * h_;
    int foot = h_ - 2 - static_cast<int>(c.rows * band);
    DarkBox bars = Dark(0, foot, w_, h_);
    ASSERT_TRUE(bars.found) << c.orientation;
    EXPECT_LT(bars.bottom, h_ - 2) << c.orientation;
    // Never taller than its band; with two rows each keeps to its own band.
    DarkBox lowest = Dark(0, static_cast<int>(h_ - 2 - band), w_, h_);
    // Allows one pixel over the band height for rounding.
    EXPECT_LE(lowest.bottom - lowest.top + 1, band + 1) << c.orientation;
    // The text flow ends above the bands.
    DarkBox text = Dark(0, 0, w_, foot);
    ASSERT_TRUE(text.found);
    EXPECT_LT(text.bottom, foot) << c.orientation;
  }
}

TEST_F(LabelLayoutTest, ASerialTooLongForTheLabelStaysInsideItsBand) {
  // A 60-character serial on a 1 × 1 inch (203-pixel) label: the band is 0.18 × 203 = 36.54. The
  // bars must start no higher than int(164.46) − 1 = 163.
  dev_.serial = std::string(60, 'X');
  LabelTemplate t = Label(1, 1);
  t.columns[0].rows = {{"<HDD_SN_BARCODE>", 0}};
  Draw(t);
  DarkBox bars = All();
  ASSERT_TRUE(bars.found);
  EXPECT_GE(bars.top, static_cast<int>(h_ - 2 - 0.18 * h_) - 1);
}

// Rows 0 to 31 are blanks and rows 32 to 39 are text. A blank canvas shows that rows past index 31
// are skipped; turning row 31 into text then makes it appear.
TEST_F(LabelLayoutTest, OnlyTheFirst32RowsAreDrawn) {
  LabelTemplate t = Label(4, 4);
  t.font = 1;
  t.vlines = 40;
  for (int i = 0; i < 40; ++i) t.columns[0].rows.push_back({i < 32 ? "<WHITESPACE>" : "<TEXT>: MMMMMM", 0});
  Draw(t);
  EXPECT_FALSE(All().found);
  t.columns[0].rows[31].text = "<TEXT>: MMMMMM";
  Draw(t);
  EXPECT_TRUE(All().found);
}

// A QR-only column keeps a square at least 200 pixels wide on the 406-pixel canvas. Even below 30
// blank rows it stays at least 21 pixels wide.
TEST_F(LabelLayoutTest, QrCodeKeepsASquareInCrowdedAndQrOnlyColumns) {
  struct {
    int text_rows;
    int min_side;
  } cases[] = {{0, 200}, {30, 21}};
  for (const auto& c : cases) {
    LabelTemplate t = Label(2, 2);
    for (int i = 0; i < c.text_rows; ++i) t.columns[0].rows.push_back({"<WHITESPACE>", 0});
    t.columns[0].rows.push_back({"<QRCODE>: DevQR", kRowCentred});
    Draw(t);
    DarkBox qr = All();
    ASSERT_TRUE(qr.found) << c.text_rows;
    EXPECT_GE(qr.right - qr.left + 1, c.min_side) << c.text_rows;
    EXPECT_LE(qr.bottom, h_ - 1);
  }
}

// The row names a template that was never saved, and nothing at all is drawn for it.
TEST_F(LabelLayoutTest, AFailedQrCodeLeavesItsSquareBlank) {
  LabelTemplate t = Label(2, 2);
  t.columns[0].rows = {{"<QRCODE>: NoSuchTemplate", 0}};
  WriteFile("system_info.txt", "unrelated content");
  Draw(t);
  EXPECT_FALSE(All().found);
}

TEST_F(LabelLayoutTest, PicturesScaleIntoTheirLimitsAndPushTheRowsDown) {
  // A 200 × 100 dark blue picture, so its scaled width is always twice its height.
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
  cairo_t* pc = cairo_create(picture);
  cairo_set_source_rgb(pc, 0, 0, 0.5);
  cairo_paint(pc);
  cairo_destroy(pc);
  ASSERT_EQ(cairo_surface_write_to_png(picture, "logo.png"), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(picture);
  struct {
    const char* row;
    int style;
    double width, height;
    int orientation;
    int left, right, bottom;  // the picture's extent
  } cases[] = {
      // A header at most 60% of a landscape label's height, 12% of a portrait one's.
      {"<IMAGE_HEADER>: logo.png", 0, 4, 2, 0, 0, 486, 243},
      {"<IMAGE_HEADER>: logo.png", kRowCentred, 4, 2, 0, 162, 649, 243},
      {"<IMAGE_HEADER>: logo.png", kRowRight, 2, 4, 1, 211, 405, 97},
      // A column picture fills the column's width.
      {"<IMAGE>: logo.png", 0, 2, 4, 1, 0, 405, 202},
  };
  for (const auto& c : cases) {
    LabelTemplate t = Label(c.width, c.height, c.orientation);
    t.columns[0].rows = {{c.row, c.style}, {"<TEXT>: MMMM", 0}};
    Draw(t);
    // The search stops at the picture's bottom so the text row below does not widen the box.
    DarkBox box = Dark(0, 0, w_, c.bottom + 1);
    ASSERT_TRUE(box.found) << c.row;
    EXPECT_NEAR(box.left, c.left, 1) << c.row;
    EXPECT_NEAR(box.right, c.right, 1) << c.row;
    EXPECT_NEAR(box.bottom, c.bottom, 1) << c.row;
    // The text row starts below the picture.
    EXPECT_FALSE(Dark(0, c.bottom + 2, w_, c.bottom + 3).found) << c.row;
    EXPECT_TRUE(Dark(0, c.bottom + 3, w_, h_).found) << c.row;
  }
}

// With fixed sizing every row takes one line of height h_ / vlines. With 4 lines, the second text
// row is three rows down at 0.75; with 8 lines it is at 3/8 = 0.375. It must start within h_ / 16
// (25 pixels) below that point.
TEST_F(LabelLayoutTest, FixedSizingMovesEveryRowOneLine) {
  struct {
    int font, vlines;
    double second_row_at;  // in label heights
  } cases[] = {{1, 4, 0.75}, {0, 0, 0.5}, {1, 8, 0.375}};
  for (const auto& c : cases) {
    LabelTemplate t = Label(4, 2);
    t.font = c.font;
    t.vlines = c.vlines;
    // Fixed: four rows of a line each. Automatic: three lines, the small blank moving half
    // of one.
    t.columns[0].rows = {{"<TEXT>: MMMM", 0}, {"<WHITESPACE_SMALL>", 0}, {"<WHITESPACE>", 0}, {"<TEXT>: MMMM", 0}};
    // The automatic case drops the full blank, leaving text, small blank, text.
    if (c.font == 0) t.columns[0].rows.erase(t.columns[0].rows.begin() + 2);
    Draw(t);
    int at = static_cast<int>(c.second_row_at * h_);
    DarkBox first = Dark(0, 0, w_, at);
    DarkBox second = Dark(0, at, w_, h_);
    ASSERT_TRUE(first.found && second.found) << c.vlines;
    EXPECT_LT(second.top - at, h_ / 16) << c.vlines;
  }
}

// Column one takes 40% of the width. x2 skips a further 7%: 0.4 × 812 + 0.07 × 812 = 381.64, so
// 381.
TEST_F(LabelLayoutTest, ColumnTwoBarcodeJoinsItsFlowOnlyWithoutAColumnOneBarcode) {
  LabelTemplate t = Label(4, 2);
  t.columns[0].size = 40;
  t.columns[0].rows = {{"<TEXT>: M", 0}};
  t.columns[1].rows = {{"<HDD_SN_BARCODE>", 0}};
  Draw(t);
  int x2 = static_cast<int>(0.4 * w_ + 0.07 * w_);
  DarkBox bars = Dark(x2, 0, w_, h_);
  ASSERT_TRUE(bars.found);
  EXPECT_LT(bars.top, h_ / 2);  // in the flow, not in a band at the foot
  // No band at the foot: nothing dark in the lower half left of column two.
  EXPECT_FALSE(Dark(0, h_ / 2, x2, h_).found);

  // Once column one has a barcode, that barcode takes the foot band and column two's barcode is
  // left out.
  t.columns[0].rows.push_back({"<SYSTEM_SN_BARCODE>", 0});
  Draw(t);
  EXPECT_FALSE(Dark(x2, 0, w_, h_ / 2).found);  // column 2's barcode is not drawn
  EXPECT_TRUE(Dark(0, static_cast<int>(h_ - 2 - 0.18 * h_), w_, h_).found);
}

// The canvas is first painted black, like a previous label's bitmap. The blank area above the
// bands shows that DrawLabel cleared it. The bands are 0.12 × 406 = 48.72 pixels each, stacked at
// 308–357 and 357–406.
TEST_F(LabelLayoutTest, ComponentLabelsClearTheCanvasAndStackTheirBarcodes) {
  LabelTemplate t = Label(4, 2);
  t.type = kLabelCpu;
  t.columns[0].size = 50;
  t.columns[0].rows = {{"<HDD_SN_BARCODE>", 0}};
  t.columns[1].rows = {{"<SYSTEM_SN_BARCODE>", 0}};
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 812, 406);
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);  // the previous label's bitmap
  cairo_destroy(cr);
  w_ = 812;
  h_ = 406;
  cr = cairo_create(surface_);
  DrawLabel(cr, w_, h_, kDpi, t, &dev_, &sys_);
  cairo_destroy(cr);
  double band = 0.12 * h_;
  EXPECT_FALSE(Dark(0, 0, w_, static_cast<int>(h_ - 2 * band)).found);
  EXPECT_TRUE(Dark(0, static_cast<int>(h_ - 2 * band), w_, static_cast<int>(h_ - band)).found);
  EXPECT_TRUE(Dark(0, static_cast<int>(h_ - band), w_, h_).found);
}

}  // namespace
