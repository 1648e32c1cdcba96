// A label drawn into a file: a one-page PDF of the label's size for printing, or a PNG for
// previews.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/fs.h"
#include "reports/label_draw.h"
#include "reports/label_pieces.h"

// Turns a label template into a single file chosen by extension: a PDF page sized in points from
// the label's inches, or an RGB PNG at the given dpi. IsLabelFileName checks the extension, and
// RenderLabelFile checks the sizes, draws through DrawLabel into an in-memory stream and saves the
// bytes whole with fs::SaveFile.
bool IsLabelFileName(const std::string& path) {
  return fs::EndsWithIgnoreCase(path, ".pdf") || fs::EndsWithIgnoreCase(path, ".png");
}

bool RenderLabelFile(const LabelTemplate& t, const report_device_struct* dev, const report_system_struct* sys,
                     double dpi, const std::string& path, std::string& error) {
  bool pdf = fs::EndsWithIgnoreCase(path, ".pdf");
  if (!IsLabelFileName(path)) {
    error = "the output must end in .png or .pdf: " + path;
    return false;
  }
  if (dpi <= 0 || t.width <= 0 || t.height <= 0) {
    error = "the label has no size";
    return false;
  }
  // Inches times dpi, rounded: a 2 x 1 inch label at 203 dpi is 406 x 203 dots, and more than
  // 20000 dots in either direction is refused before any surface is made.
  int width = static_cast<int>(std::lround(t.width * dpi));
  int height = static_cast<int>(std::lround(t.height * dpi));
  if (width < 1 || height < 1 || width > 20000 || height > 20000) {
    error = "the label is too small or too large at this resolution";
    return false;
  }
  // Kept in memory and saved whole, so a reader never sees half a label.
  std::string bytes;
  cairo_surface_t* surface =
      pdf ? cairo_pdf_surface_create_for_stream(AppendToString, &bytes, t.width * 72.0, t.height * 72.0)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // The PDF page is measured in points (72 per inch) while DrawLabel works in dots, so dots are
  // scaled by 72/dpi and the drawing fills the page exactly.
  if (pdf) cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
  DrawLabel(cr, width, height, dpi, t, dev, sys);
  cairo_destroy(cr);
  cairo_status_t status;
  if (pdf) {
    // Finishing flushes the PDF into `bytes`, and the surface status read afterwards covers both
    // drawing and stream errors.
    cairo_surface_finish(surface);
    status = cairo_surface_status(surface);
  } else {
    status = cairo_surface_write_to_png_stream(surface, AppendToString, &bytes);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS || !fs::SaveFile(path, bytes)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
