/*
 * Writes the PDF a label printer receives. When the printer reports default media, the page is
 * that media and the label fills its printable area at the media's dpi, or at kLabelPrinterDpi
 * when none is given, turned a quarter when needed. Otherwise RenderLabelFile makes a page of the
 * label's own size at kLabelPrinterDpi.
 */
#include "reports/label_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "platform/printing.h"
#include "reports/label_draw.h"

namespace {

// The label drawn at the printer's resolution in the printable area, turned a quarter when
// its shape (wider or taller) differs from the area's.
bool WriteOnMedia(const PrinterMedia& media, const LabelTemplate& t, const report_device_struct* dev,
                  const report_system_struct* sys, const std::string& path, std::string& error) {
  double dpi = media.dpi > 0 ? media.dpi : kLabelPrinterDpi;
  double area_w = media.width_pt - media.left_pt - media.right_pt;
  double area_h = media.height_pt - media.top_pt - media.bottom_pt;
  if (area_w <= 0 || area_h <= 0) {
    error = "the printer's media has no printable area";
    return false;
  }
  // Turns when exactly one of label and area is landscape: a 2 x 1 inch label on a 144 x 288 pt
  // area turns, and width and height are swapped for the drawing.
  bool turn = (t.width > t.height) != (area_w > area_h);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), media.width_pt, media.height_pt);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, media.left_pt, media.top_pt);
  if (turn) {
    cairo_translate(cr, area_w, 0);
    cairo_rotate(cr, M_PI / 2);
    std::swap(area_w, area_h);
  }
  cairo_rectangle(cr, 0, 0, area_w, area_h);
  cairo_clip(cr);
  cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
  // Area points converted to dots at the printer dpi: 144 pt at 203 dpi is 406 dots.
  DrawLabel(cr, static_cast<int>(std::lround(area_w * dpi / 72)), static_cast<int>(std::lround(area_h * dpi / 72)),
            dpi, t, dev, sys);
  return FinishSurface(cr, surface, error);
}

}  // namespace

bool WriteLabelPdfForPrinter(const std::string& printer, const LabelTemplate& t, const report_device_struct* dev,
                             const report_system_struct* sys, const std::string& path, std::string& error) {
  PrinterMedia media;
  if (PrinterDefaultMedia(printer, media)) return WriteOnMedia(media, t, dev, sys, path, error);
  return RenderLabelFile(t, dev, sys, kLabelPrinterDpi, path, error);
}
