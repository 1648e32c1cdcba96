/*
 * Renders a report template two ways through one path: BuildDocuments, then TemplateGeometry, then
 * DrawDocuments. WriteReportPdf uses the collection's real records and draws every page onto a
 * cairo PDF surface at `path`, then hands cleanup to FinishSurface. RenderReportPreviewPng builds
 * a sample collection and draws only the first page onto a white RGB image scaled to the wanted
 * pixel width, and returns the PNG bytes.
 */
#include "reports/report_page.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>

#include "reports/drawing.h"
#include "reports/report_page_build.h"
#include "reports/report_page_draw.h"

namespace {

// cairo's PNG stream writer calls this once per chunk; `closure` is the std::string given to the
// write call, so the chunks append in order. It always reports success, so the write never stops
// here.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The preview shows as many sample entries or rows as fit the layout's first page.
int SampleDevices(const ReportTemplate& t) {
  bool info = false;
  for (const TemplateRow& row : t.rows) {
    // `info` turns true once any row is a user caption, meaning its name does not start with '<'
    // and its value is not "<BLANK>".
    info = info || (row.name.rfind('<', 0) != 0 && row.value != "<BLANK>");
  }
  switch (t.type) {
    // Landscape device tables (width > height) get 4 sample rows and portrait ones 14. System
    // layouts get one system. Other layouts get 2 devices when info rows sit above them, otherwise
    // 3.
    case kReportDeviceTable: return t.page_width > t.page_height ? 4 : 14;
    case kReportSystemTable:
    case kReportSystemList: return 1;
    default: return info ? 2 : 3;
  }
}

}  // namespace

bool WriteReportPdf(const ReportTemplate& t, const ReportCollection& collection, const ReportScope& scope,
                    const std::string& path, std::string& error) {
  PageContext ctx;
  ctx.doc_id = scope.doc_id;
  ctx.moment = scope.moment;
  std::vector<PageDocument> docs = BuildDocuments(t, collection, scope.systems, ctx);
  PageGeometry g = TemplateGeometry(t);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), g.width, g.height);
  cairo_t* cr = cairo_create(surface);
  DrawDocuments(cr, g, docs, false);
  return FinishSurface(cr, surface, error);
}

std::string RenderReportPreviewPng(const ReportTemplate& t, int width_px) {
  ReportCollection samples;
  FillSampleCollection(samples, SampleDevices(t));
  PageContext ctx;
  ctx.preview = true;
  ctx.doc_id = "K7Q2M9XA-4TR8ZP-B3N6WD-H5J1CY";
  ctx.moment = {"03/08/2017", "17:17:09", "Operator"};
  std::vector<PageDocument> docs = BuildDocuments(t, samples, {}, ctx);
  PageGeometry g = TemplateGeometry(t);
  // The scale turns points into pixels. For example, a 612-point-wide page at width_px 1224 gives
  // scale 2, so a 792-point height becomes 1584 px.
  double scale = width_px / g.width;
  int height_px = static_cast<int>(std::lround(g.height * scale));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_scale(cr, scale, scale);
  DrawDocuments(cr, g, docs, true);
  cairo_destroy(cr);
  std::string png;
  cairo_surface_write_to_png_stream(surface, AppendBytes, &png);
  cairo_surface_destroy(surface);
  return png;
}
