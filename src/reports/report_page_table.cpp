// Tables and list entries of report pages in Courier New; a table that runs past a page's
// foot continues on the next page under its headings again.
#include <cairo.h>

#include <algorithm>

#include "reports/report_page_parts.h"

namespace {

// Widths are estimated from character counts at 0.6 of the face size rather than measured.
constexpr double kCharWidth = 0.6;  // Courier advance over its size
constexpr double kMinSize = 5, kMaxSize = 8;

struct Layout {
  double size = kMaxSize;
  double row_h = 10;
  std::vector<double> x, w;
};

bool IsBarcode(const std::vector<bool>& flags, size_t i) { return i < flags.size() && flags[i]; }

// Columns as wide as their longest text plus a gap, spread over the page; the face shrinks
// (down to 5 points) when they do not fit.
Layout Columns(const PageTable& t, double left, double width) {
  // A column's width in characters is the longest of its heading and cells, measured in bytes,
  // with 4 more for barcode cells and 2 for the gap. Cells past the last heading are ignored.
  std::vector<size_t> chars(t.headings.size(), 0);
  for (size_t i = 0; i < t.headings.size(); ++i) {
    chars[i] = t.headings[i].size();
    for (const auto& row : t.rows) {
      if (i < row.size()) chars[i] = std::max(chars[i], row[i].size() + (IsBarcode(t.barcode, i) ? 4 : 0));
    }
    chars[i] += 2;
  }
  size_t total = 0;
  for (size_t n : chars) total += n;
  Layout l;
  // For example, a 540-point width and 100 characters gives 9, clamped to 8 points. That uses 480
  // points and shares the spare 60 among the columns. At 200 characters the face is held at 5,
  // spare is 0 and the columns extend past `width`.
  l.size = std::clamp(width / (std::max<size_t>(total, 1) * kCharWidth), kMinSize, kMaxSize);
  double used = total * l.size * kCharWidth;
  double spare = chars.empty() || used >= width ? 0 : (width - used) / chars.size();
  double x = left;
  for (size_t n : chars) {
    double w = n * l.size * kCharWidth + spare;
    l.x.push_back(x);
    l.w.push_back(w);
    x += w;
  }
  bool barcode = std::find(t.barcode.begin(), t.barcode.end(), true) != t.barcode.end();
  // Any barcode column makes every row 2.6 times as tall, for the text rows as well.
  l.row_h = l.size * kLineGap * (barcode ? 2.6 : 1);
  return l;
}

void Headings(PageCursor& c, const PageTable& t, const Layout& l) {
  // Each heading is underlined, 1 point below its text box, for its measured width but no wider
  // than its column.
  double h = l.size * kLineGap + 2;
  cairo_t* cr = c.cr();
  cairo_set_line_width(cr, 0.6);
  for (size_t i = 0; i < t.headings.size(); ++i) {
    DrawTextIn(cr, t.headings[i], MonoFace(l.size), l.x[i], c.y(), l.w[i], h - 2);
    double tw = 0, th = 0;
    MeasureText(cr, t.headings[i], MonoFace(l.size), tw, th);
    cairo_move_to(cr, l.x[i], c.y() + h - 1);
    cairo_line_to(cr, l.x[i] + std::min(tw, l.w[i]), c.y() + h - 1);
    cairo_stroke(cr);
  }
  c.Advance(h + 1);
}

void Row(PageCursor& c, const PageTable& t, const Layout& l, const std::vector<std::string>& row) {
  for (size_t i = 0; i < row.size() && i < l.x.size(); ++i) {
    if (IsBarcode(t.barcode, i) && !row[i].empty()) {
      // The barcode is one face size narrower than its column, leaving a gap before the next one.
      // An empty barcode cell falls through to empty text.
      DrawCode39(c.cr(), row[i], l.x[i], c.y() + 1, l.w[i] - l.size, l.row_h - 2);
    } else {
      DrawTextIn(c.cr(), row[i], MonoFace(l.size), l.x[i], c.y(), l.w[i], l.size * kLineGap);
    }
  }
  c.Advance(l.row_h);
}

}  // namespace

void DrawTable(PageCursor& c, const PageTable& t) {
  Layout l = Columns(t, c.left(), c.width());
  // This equals the height Headings advances (size × 1.25 + 2, plus 1).
  double heading_h = l.size * kLineGap + 3;
  // A table is started only when its headings and one row fit; otherwise nothing of it is drawn.
  if (!c.Fit(heading_h + l.row_h)) return;
  Headings(c, t, l);
  for (size_t r = 0; r < t.rows.size(); ++r) {
    // Only the last row is treated as totals, and only when the table asks for it.
    bool totals = t.totals && r + 1 == t.rows.size();
    double extra = totals ? 3 : 0;
    // A row that does not fit in the room left goes through Fit with fresh headings above it. If
    // even that fails, the rest of the table is dropped.
    if (c.Room() < l.row_h + extra) {
      if (!c.Fit(heading_h + l.row_h + extra)) return;  // more than the room left: a new page
      Headings(c, t, l);
    }
    if (totals) {
      cairo_set_line_width(c.cr(), 0.6);
      cairo_move_to(c.cr(), c.left(), c.y() + 1);
      // The rule over the totals row runs from the left margin to the end of the last column.
      cairo_line_to(c.cr(), l.x.back() + l.w.back(), c.y() + 1);
      cairo_stroke(c.cr());
      c.Advance(extra);
    }
    Row(c, t, l, t.rows[r]);
  }
  // 4 points of space follow the table.
  c.Advance(4);
}

void DrawEntry(PageCursor& c, const PageEntry& e) {
  TextStyle face = MonoFace(8);
  double line_h = 8 * kLineGap;
  double height = line_h;
  for (size_t i = 0; i < e.lines.size(); ++i) height += IsBarcode(e.barcode, i) ? line_h * 3 : line_h;
  // The first check asks for at most half a page, so a tall entry can still start; each line is
  // then checked on its own.
  if (!c.Fit(std::min(height, c.PageBottom() / 2))) return;
  DrawTextIn(c.cr(), e.title, face, c.left(), c.y(), c.width(), line_h);
  c.Advance(line_h);
  // The caption column is 21 characters at 8 points: 21 × 8 × 0.6 = 100.8 points, indented 16 from
  // the margin.
  double caption_w = 21 * 8 * kCharWidth;
  for (size_t i = 0; i < e.lines.size(); ++i) {
    bool code = IsBarcode(e.barcode, i);
    double h = code ? line_h * 3 : line_h;
    // When a line does not fit, the rest of the entry is dropped, along with its trailing
    // half-line gap.
    if (!c.Fit(h)) return;
    const auto& [caption, value] = e.lines[i];
    DrawTextIn(c.cr(), caption, face, c.left() + 16, c.y(), caption_w, line_h);
    double x = c.left() + 16 + caption_w;
    if (code && !value.empty()) {
      // A barcode line is three lines tall. Its width is at most 45% of the page and never past
      // the right margin.
      DrawCode39(c.cr(), value, x, c.y() + 1, std::min(c.width() * 0.45, c.left() + c.width() - x), h - 3);
    } else {
      DrawTextIn(c.cr(), value, face, x, c.y(), c.left() + c.width() - x, line_h);
    }
    c.Advance(h);
  }
  c.Advance(line_h / 2);
}
