// The certification block of one-page certificates and the foot box of every report
// (drive notes on the left, methods and rules beside them).
#include <cairo.h>

#include <algorithm>

#include "reports/report_page_parts.h"

namespace {

// Side of the square the certificate block keeps at the right edge for the QR code, in points.
constexpr double kQrSide = 72;
constexpr double kFootFace = 7;

// At 7 points and a gap of 1.25, each foot line is 8.75 points high; FootHeight and Block both use
// it, so the box size and the text inside it stay in step.
double FootLineHeight() { return kFootFace * kLineGap; }

void Box(cairo_t* cr, double x, double y, double w, double h) {
  cairo_set_line_width(cr, 0.8);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

// A heading and its lines from `y`, cut at `bottom`; returns where the next heading goes.
double Block(cairo_t* cr, const std::string& heading, const std::vector<std::string>& lines, double x, double y,
             double w, double bottom) {
  // Each line is drawn only if it ends above `bottom`; later lines are dropped, not moved on.
  double lh = FootLineHeight();
  // When not even the heading fits, nothing is drawn and `y` comes back unchanged, so the next
  // block starts where this one would have.
  if (y + lh > bottom) return y;
  DrawTextIn(cr, heading, HeadingFace(8), x, y, w, lh);
  y += lh;
  for (const std::string& line : lines) {
    if (y + lh > bottom) break;
    DrawTextIn(cr, line, MonoFace(kFootFace), x + 4, y, w - 4, lh);
    y += lh;
  }
  // A third of a line separates this block from the next one, which is about 2.9 points at the
  // foot face.
  return y + lh / 3;
}

}  // namespace

void DrawCertificate(PageCursor& c, const std::string& hash_line, const std::string& qr) {
  QrModules modules;
  // The QR code is drawn only when `qr` has text and encodes; otherwise the block is 14 points
  // tall and holds the hash line alone.
  bool has_qr = !qr.empty() && EncodeQr(qr, modules);
  double h = has_qr ? kQrSide + 6 : 14;
  // When the cursor's Fit refuses the height, nothing is drawn and the cursor does not move.
  if (!c.Fit(h)) return;
  // The hash text stops 8 points short of the QR square so the two do not overlap.
  DrawTextIn(c.cr(), hash_line, MonoFace(8), c.left(), c.y() + 2, c.width() - kQrSide - 8, 12);
  if (has_qr) DrawQr(c.cr(), modules, c.left() + c.width() - kQrSide, c.y() + 2, kQrSide);
  c.Advance(h);
}

double FootHeight(const PageItem& foot) {
  // The left column counts the notes plus their heading; the right one counts methods, rules and
  // two headings.
  size_t left = foot.notes.size() + 1;
  size_t right = foot.methods.size() + foot.rules.size() + 2;
  // For example, 3 notes, 2 methods and 1 rule give 4 and 5 lines; the clamp keeps 5, and the
  // height is 5 × 8.75 + 12 = 55.75 points.
  size_t lines = std::clamp<size_t>(std::max(left, right), 5, 24);
  return lines * FootLineHeight() + 12;
}

void DrawFoot(PageCursor& c, const PageItem& foot) {
  double h = FootHeight(foot);
  if (!c.Fit(h)) return;
  cairo_t* cr = c.cr();
  double x = c.left(), y = c.y() + 2, w = c.width(), inner = w * 0.35;
  // Text stops 6 points above the box's bottom, so any lines past the 24-line clamp are cut.
  double bottom = y + h - 6;
  cairo_set_source_rgb(cr, 0, 0, 0);
  Box(cr, x, y, w, h - 4);
  // The inner box takes 35% of the width and frames the drive notes.
  Box(cr, x + 3, y + 3, inner, h - 10);
  Block(cr, "DRIVE NOTES", foot.notes, x + 6, y + 5, inner - 6, bottom);
  double right_x = x + inner + 10, right_w = w - inner - 14;
  double next = Block(cr, "METHODS", foot.methods, right_x, y + 5, right_w, bottom);
  // RULES starts at the height where METHODS ended in the same right column.
  Block(cr, "RULES", foot.rules, right_x, next, right_w, bottom);
  c.Advance(h);
}
