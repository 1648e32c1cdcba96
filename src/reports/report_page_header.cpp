// The header of a report document (logo, product and certificate names, document id,
// date, time, the top-right picture) and pictures placed in the page's flow.
#include <cairo.h>

#include <algorithm>

#include "reports/report_page_parts.h"

namespace {

// Pictures are placed at a share of their size in pixels, one pixel taken as one point.
struct Placed {
  // The surface is released by Paint. Every Placed with a surface must be painted or destroyed
  // exactly once.
  cairo_surface_t* surface = nullptr;
  double w = 0, h = 0, scale = 1;
};

// The scale starts at `share` and then shrinks to fit the width and then the height. For example,
// 400×300 pixels at 0.35 is 140×105; with a 90-point limit the scale becomes 0.3, giving 120×90.
Placed Load(const std::string& path, double share, double max_w, double max_h) {
  Placed p;
  // An empty path or a picture that does not load gives a null surface of size 0, which adds
  // nothing to the header height.
  if (path.empty()) return p;
  p.surface = LoadPicture(path);
  if (p.surface == nullptr) return p;
  double pw = cairo_image_surface_get_width(p.surface), ph = cairo_image_surface_get_height(p.surface);
  p.scale = share;
  if (pw * p.scale > max_w) p.scale = max_w / pw;
  if (ph * p.scale > max_h) p.scale = max_h / ph;
  p.w = pw * p.scale;
  p.h = ph * p.scale;
  return p;
}

void Paint(cairo_t* cr, const Placed& p, double x, double y) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, p.scale, p.scale);
  cairo_set_source_surface(cr, p.surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(p.surface);
}

}  // namespace

void DrawHeader(PageCursor& c, const PageHeader& header) {
  cairo_t* cr = c.cr();
  Placed logo = Load(header.logo_path, 0.35, c.width() * 0.3, 90);
  Placed right = Load(header.top_right_path, 0.35, c.width() * 0.3, 90);
  double text_h = 0;
  // The titles and the id, date and time lines are drawn only beside a loaded logo; without one,
  // `text_h` stays 0.
  if (logo.surface != nullptr) {
    double x = c.left() + logo.w + 10, w = c.width() * 0.6;
    TextStyle big = HeadingFace(12);
    TextStyle small = HeadingFace(8, false);
    const std::string lines[] = {"DocID: " + header.doc_id, "Date: " + header.date, "Time: " + header.time};
    DrawTextIn(cr, "Mervox Data Erasure", big, x, c.y(), w, 15);
    DrawTextIn(cr, "Certificate of Erasure", big, x, c.y() + 15, w, 15);
    // Two 15-point title lines plus 2 points of gap make 32; the three 10-point lines then bring
    // `text_h` to 62.
    text_h = 32;
    for (const std::string& line : lines) {
      DrawTextIn(cr, line, small, x, c.y() + text_h, w, 10);
      text_h += 10;
    }
    Paint(cr, logo, c.left(), c.y());
  }
  // The header is as tall as the tallest of the logo, the text and the right picture.
  double height = std::max({logo.h, text_h, right.h});
  // The right picture is centred vertically within that height, against the right margin.
  if (right.surface != nullptr) Paint(cr, right, c.left() + c.width() - right.w, c.y() + (height - right.h) / 2);
  // The 6-point gap below is added only when the header drew something.
  c.Advance(height + (height > 0 ? 6 : 0));
}

void DrawPicture(PageCursor& c, const std::string& path, double scale) {
  // A flow picture is limited to half the page width and 0.3 of the page bottom.
  Placed p = Load(path, scale, c.width() * 0.5, c.PageBottom() * 0.3);
  if (p.surface == nullptr) return;
  // The surface is destroyed here because Paint, which would release it, is not reached.
  if (!c.Fit(p.h + 4)) {
    cairo_surface_destroy(p.surface);
    return;
  }
  Paint(c.cr(), p, c.left(), c.y() + 2);
  c.Advance(p.h + 4);
}
