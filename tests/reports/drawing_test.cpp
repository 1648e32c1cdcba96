// The shared drawing helpers, read back by real decoders: zbarimg for QR codes and Code 39,
// cairo for pictures.
#include "reports/drawing.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reports/jpeg_fixture.h"
#include "support/temp_folder.h"

namespace {

// Decode destroys the canvas it saves, so each NewCanvas is followed either by a Decode or by an
// explicit destroy in the test.
class DrawingTest : public TempFolderTest {
 protected:
  // A white canvas the size of a label at 203 dpi.
  void NewCanvas(int w, int h) {
    // RGB24 leaves the top byte of each pixel unused, which is why pixel checks mask with 0xff or
    // 0xffffff.
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cr_ = cairo_create(surface_);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
  }
  // Saves the canvas and returns what zbarimg reads from it ("" when nothing).
  std::string Decode() {
    std::string png = folder_ + "/canvas.png";
    cairo_surface_write_to_png(surface_, png.c_str());
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    std::string out;
    // --raw makes zbarimg print only the decoded data, without symbology prefixes.
    FILE* pipe = ::popen(("zbarimg --quiet --raw " + png + " 2>/dev/null").c_str(), "r");
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

TEST_F(DrawingTest, QrCodesDecodeToTheirExactContent) {
  const std::string contents[] = {
      "CERT;SN=S4UNNF1NA14280;HASH=ab12;RESULT=PASSED",
      std::string("line one\nline two, with a comma"),
      std::string(3000, 'x').replace(10, 400, std::string(400, ' ')),  // above 2953: blank runs collapse
  };
  for (const std::string& content : contents) {
    QrModules qr;
    ASSERT_TRUE(EncodeQr(content, qr));
    NewCanvas(600, 600);
    // The 520-pixel code at (40,40) leaves a 40-pixel white border on the 600-pixel canvas for the
    // decoder.
    DrawQr(cr_, qr, 40, 40, 520);
    // For example, 3000 bytes with 400 blanks from offset 10 exceed 2953, so the blank run
    // collapses to one space: 10 'x', a space, then 2590 'x', 2601 bytes in all.
    std::string expected = content.size() > 2953 ? std::string(10, 'x') + " " + std::string(3000 - 410, 'x') : content;
    EXPECT_EQ(Decode(), expected);
  }
}

TEST_F(DrawingTest, Code39CarriesTheSerialAndRefusesWhatItCannotEncode) {
  NewCanvas(800, 160);
  ASSERT_TRUE(DrawCode39(cr_, "S4UNNF1NA14280", 0, 10, 800, 140));
  EXPECT_EQ(Decode(), "S4UNNF1NA14280");

  NewCanvas(200, 50);
  // Empty text and characters outside the encodable set return false. No Decode follows, so the
  // canvas is freed by hand.
  EXPECT_FALSE(DrawCode39(cr_, "", 0, 0, 200, 50));
  EXPECT_FALSE(DrawCode39(cr_, "lower~case", 0, 0, 200, 50));
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

TEST_F(DrawingTest, PicturesLoadFromJpegAndPngAndFailCleanly) {
  ASSERT_TRUE(WriteTestJpeg(folder_ + "/logo.jpg", 40, 20));
  cairo_surface_t* jpeg = LoadPicture(folder_ + "/logo.jpg");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(jpeg), 40);
  EXPECT_EQ(cairo_image_surface_get_height(jpeg), 20);
  // White around a black block in the middle survives the round trip.
  const auto* data = cairo_image_surface_get_data(jpeg);
  int stride = cairo_image_surface_get_stride(jpeg);
  // Reads the low byte of each 32-bit pixel. The 200 and 60 thresholds leave room for JPEG loss at
  // the white border and the black centre.
  auto pixel = [&](int x, int y) { return reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xff; };
  EXPECT_GT(pixel(1, 1), 200u);
  EXPECT_LT(pixel(20, 10), 60u);
  cairo_surface_destroy(jpeg);

  NewCanvas(12, 7);
  // The uppercase ".PNG" extension checks that LoadPicture still treats the file as PNG.
  cairo_surface_write_to_png(surface_, (folder_ + "/pic.PNG").c_str());
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
  cairo_surface_t* png = LoadPicture(folder_ + "/pic.PNG");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(png), 12);
  cairo_surface_destroy(png);

  // Both an unreadable file and a missing one must return null rather than a surface.
  WriteFile("broken.jpg", "not a picture");
  EXPECT_EQ(LoadPicture(folder_ + "/broken.jpg"), nullptr);
  EXPECT_EQ(LoadPicture(folder_ + "/missing.jpg"), nullptr);
}

TEST_F(DrawingTest, TextIsMeasuredLargerForLargerSizesAndClippedToItsBox) {
  NewCanvas(400, 100);
  double w12, h12, w24, h24;
  MeasureText(cr_, "Certificate of Erasure", TextStyle{"Times New Roman", 12}, w12, h12);
  MeasureText(cr_, "Certificate of Erasure", TextStyle{"Times New Roman", 24}, w24, h24);
  EXPECT_GT(w12, 0);
  // 1.7 rather than 2 leaves room for hinting and rounding in the measured sizes.
  EXPECT_GT(w24, w12 * 1.7);
  EXPECT_GT(h24, h12 * 1.7);
  // Thirty W's at 40 points are far wider than the 100x50 box, so any ink outside it would mean
  // the text was not clipped.
  DrawTextIn(cr_, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", TextStyle{"Arial", 40}, 0, 0, 100, 50);
  // The surface is flushed so pending drawing reaches the pixel data before it is read.
  cairo_surface_flush(surface_);
  auto* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  bool ink_inside = false, ink_outside = false;
  for (int y = 0; y < 100; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 400; ++x) {
      if ((row[x] & 0xffffff) != 0xffffff) (x < 100 && y < 50 ? ink_inside : ink_outside) = true;
    }
  }
  EXPECT_TRUE(ink_inside);
  EXPECT_FALSE(ink_outside);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

}  // namespace
