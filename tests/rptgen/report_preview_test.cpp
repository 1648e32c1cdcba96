// The editor's preview page: the template's proportions at the asked width, drawn.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "reports/report_page.h"

namespace {

// A read cursor over an in-memory PNG for cairo's stream reader. It holds a reference, so the
// string must outlive it.
struct PngReader {
  const std::string& bytes;
  size_t at = 0;
};

// cairo asks for the next `length` bytes each time it is called. A request past the end returns a
// read error, so a truncated PNG fails to decode rather than being read beyond its end.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// Share of dark pixels in the PNG; -1 when it does not decode.
double DarkShare(const std::string& png, int& width, int& height) {
  PngReader reader{png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return -1;
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  long dark = 0;
  for (int y = 0; y < height; ++y) {
    // Rows are `stride` bytes apart, which can be more than width*4. Each pixel is a 32-bit ARGB
    // word, and it counts as dark when its low (blue) byte is under 128.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) dark += (row[x] & 0xff) < 128;
  }
  cairo_surface_destroy(s);
  return static_cast<double>(dark) / (width * height);
}

TEST(ReportPreviewTest, PageHasTheTemplateProportionsAndIsDrawn) {
  struct Case {
    int type;
    double w, h;
    int width_px, height_px;
  };
  // The expected height is width_px * h / w. For example, 425 * 11 / 8.5 = 550, and 1100 * 8.5 /
  // 11 = 850 for the landscape list.
  const Case cases[] = {
      {kReportDeviceTable, 8.5, 11, 850, 1100},
      {kReportDeviceList, 11, 8.5, 1100, 850},
      {kReportSystemList, 8.5, 11, 425, 550},
      {kReportDeviceOnePage, 8.5, 11, 612, 792},
      {kReportUserDefined, 4, 6, 400, 600},
  };
  for (const Case& c : cases) {
    ReportTemplate t;
    t.type = c.type;
    t.page_width = c.w;
    t.page_height = c.h;
    t.rows = {{"<TITLE>", "Preview Title", 0},
              {"<ERASURE_STATISTICS>", "<ERASURE_STATISTICS>", 0},
              {"Operator", "<OPERATOR>", 0},
              {"<DEVICE_FIELD>", "<HDD_SN>", 0},
              {"<DEVICE_FIELD>", "<HDD_SN_BARCODE>", 0}};
    int width = 0, height = 0;
    double dark = DarkShare(RenderReportPreviewPng(t, c.width_px), width, height);
    EXPECT_EQ(width, c.width_px) << c.type;
    EXPECT_EQ(height, c.height_px) << c.type;
    EXPECT_GT(dark, 0.003) << c.type;  // text, tables, barcode and the foot box
    EXPECT_LT(dark, 0.5) << c.type;
  }
}

}  // namespace
