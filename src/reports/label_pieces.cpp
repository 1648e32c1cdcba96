// Text, barcodes, pictures and rules as labels draw them.
#include "reports/label_pieces.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "foundation/log.h"
#include "platform/fs.h"
#include "reports/drawing.h"
#include "reports/label_template.h"

namespace {

// Label text sizes from largest to smallest; DrawLabelText tries them in this order and keeps the
// first that fits.
constexpr int kTextSizes[25] = {72, 64, 48, 32, 30, 28, 26, 24, 22, 20, 18, 16, 15,
                                14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3};
// Barcode font sizes from largest to smallest, walked in the same order by FitBarcodeHeight.
constexpr int kBarcodeSizes[25] = {150, 145, 140, 135, 130, 120, 100, 72, 60, 48, 40, 32, 30,
                                   27,  24,  22,  21,  20,  19,  18,  17, 16, 15, 14, 13};

// A 3-of-9 character is 16 modules wide (with its gap); the font draws a module as a
// twentieth of the character height.
constexpr double kBarcodeCharWidth = 0.8;

// Offset along one axis, where 0 is the start, 1 centred and 2 the end: room 100 and size 40
// centred start at start + 30.
double Place(double start, double room, double size, int how) {
  if (how == 1) return start + (room - size) / 2;
  if (how == 2) return start + room - size;
  return start;
}

}  // namespace

int RowAlign(int style) { return (style & kRowCentred) ? 1 : (style & kRowRight) ? 2 : 0; }
int RowVAlign(int style) { return (style & kRowVCentred) ? 1 : (style & kRowBottom) ? 2 : 0; }

// Sizes are in 96-dpi pixels scaled to the canvas dpi, rounded and never below 1: size 10 at 203
// dpi is 21 dots.
double FontSizeDots(int size, double dpi) { return std::max(1.0, std::round(size * dpi / 96.0)); }

double BarcodeWidth(const std::string& text, double height) {
  // Each character costs 0.8 times the height, so "*AB12*" at 20 dots is 6 × 0.8 × 20 = 96 dots
  // wide.
  return static_cast<double>(text.size()) * kBarcodeCharWidth * height;
}

double FitBarcodeHeight(const std::string& text, double max_width, double max_height, double dpi, int& index) {
  // The first size whose width is strictly below max_width wins; when none fits, index is left at
  // 24 with the smallest size, and the draw is clipped to its box.
  for (index = 0; index < 25; ++index) {
    double h = FontSizeDots(kBarcodeSizes[index], dpi);
    if (BarcodeWidth(text, h) < max_width && (max_height <= 0 || h < max_height)) return h;
  }
  index = 24;
  return FontSizeDots(kBarcodeSizes[24], dpi);
}

void DrawBarcodeIn(cairo_t* cr, const std::string& text, double height, const Box& box, int align, int valign) {
  std::string code = text;
  // The start and stop asterisks are stripped, so DrawCode39 receives only the payload.
  if (!code.empty() && code.front() == '*') code.erase(0, 1);
  if (!code.empty() && code.back() == '*') code.pop_back();
  double w = BarcodeWidth(text, height);
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.w, box.h);
  cairo_clip(cr);
  if (!DrawCode39(cr, code, Place(box.x, box.w, w, align), Place(box.y, box.h, height, valign), w, height)) {
    WriteLogF(0, "DrawText error (%d) for %s\n", 0, text.c_str());
  }
  cairo_restore(cr);
}

void DrawLabelText(cairo_t* cr, const std::string& text, const Box& box, double dpi, int style) {
  if (text.empty() || box.w <= 0 || box.h <= 0) return;
  // A leading '*' marks a barcode value, which is fitted to both the width and the height of the
  // line.
  if (text[0] == '*') {
    int index = 0;
    double h = FitBarcodeHeight(text, box.w, box.h, dpi, index);
    DrawBarcodeIn(cr, text, h, box, RowAlign(style), RowVAlign(style));
    return;
  }
  TextStyle face;
  face.semi_bold = (style & kRowBold) != 0;
  // If no size fits, the loop ends on the last size tried, the smallest, and the text is drawn at
  // that size.
  face.size_px = FontSizeDots(kTextSizes[24], dpi);
  for (int size : kTextSizes) {
    double w = 0, h = 0;
    face.size_px = FontSizeDots(size, dpi);
    MeasureText(cr, text, face, w, h);
    if (w < box.w && h < box.h) break;
  }
  DrawTextIn(cr, text, face, box.x, box.y, box.w, box.h, RowAlign(style), RowVAlign(style));
}

ScaledPicture LoadScaledPicture(const std::string& path, double max_w, double max_h) {
  ScaledPicture p;
  if (path.empty()) return p;
  p.surface = LoadPicture(fs::Resolve(path));
  if (p.surface == nullptr) return p;
  double pw = cairo_image_surface_get_width(p.surface), ph = cairo_image_surface_get_height(p.surface);
  // A picture with no pixels, or a box of zero size, is released and returned empty, so callers
  // see h = 0 and reserve no room.
  if (pw <= 0 || ph <= 0 || max_w <= 0 || max_h <= 0) {
    ReleasePicture(p);
    return p;
  }
  // Proportions are kept: a 400 x 100 picture in a 200 x 80 box scales by min(0.5, 0.8) = 0.5,
  // giving 200 x 50.
  double scale = std::min(max_w / pw, max_h / ph);
  p.w = pw * scale;
  p.h = ph * scale;
  return p;
}

void DrawScaledPicture(cairo_t* cr, ScaledPicture& picture, const Box& box, int align) {
  if (picture.surface != nullptr && picture.w > 0) {
    double pw = cairo_image_surface_get_width(picture.surface);
    double scale = picture.w / pw;
    cairo_save(cr);
    cairo_translate(cr, Place(box.x, box.w, picture.w, align), box.y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, picture.surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  // Released even when nothing was drawn, so each ScaledPicture is drawn at most once.
  ReleasePicture(picture);
}

void ReleasePicture(ScaledPicture& picture) {
  if (picture.surface != nullptr) cairo_surface_destroy(picture.surface);
  // Resetting after the destroy makes a second release do nothing.
  picture = ScaledPicture{};
}

void DrawRule(cairo_t* cr, double x0, double x1, double y) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x1, y);
  cairo_stroke(cr);
  cairo_restore(cr);
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  // Always reports success; the string simply grows as cairo writes.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
