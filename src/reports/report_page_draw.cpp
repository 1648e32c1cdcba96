/*
 * Draws PageDocuments onto a cairo context in points. DrawDocuments uses one PageCursor for all
 * documents: NewDocument before each, then the header, then every item through DrawItem. Each
 * drawer asks the cursor to Fit its height and then advances it. In first-page mode the foot box's
 * height is reserved and the box is drawn pinned at the page foot by a second cursor, and the last
 * page is never shown.
 */
#include "reports/report_page_draw.h"

#include <cairo.h>

#include "reports/report_page_parts.h"

namespace {

// Template sizes and margins are multiplied by 72, so 8.5 × 11 becomes 612 × 792 points.
constexpr double kPoints = 72;

void DrawCentred(PageCursor& c, const std::string& text, const TextStyle& style) {
  double h = style.size_px * kLineGap;
  // A stopped cursor (preview page full) drops the line instead of drawing it.
  if (!c.Fit(h)) return;
  DrawTextIn(c.cr(), text, style, c.left(), c.y(), c.width(), h, 1, 1);
  c.Advance(h);
}

void DrawLines(PageCursor& c, const std::vector<std::string>& lines, const TextStyle& style) {
  double h = style.size_px * kLineGap;
  for (const std::string& line : lines) {
    if (!c.Fit(h)) return;
    DrawTextIn(c.cr(), line, style, c.left(), c.y(), c.width(), h);
    c.Advance(h);
  }
}

void DrawRule(PageCursor& c) {
  if (!c.Fit(8)) return;
  cairo_t* cr = c.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, c.left(), c.y() + 4);
  cairo_line_to(cr, c.left() + c.width(), c.y() + 4);
  cairo_stroke(cr);
  c.Advance(8);
}

void DrawInfoRow(PageCursor& c, const PageItem& item) {
  TextStyle style = HeadingFace(9, false);
  double h = style.size_px * kLineGap;
  if (!c.Fit(h)) return;
  // The caption takes 30% of the width. The value starts 6 points past the caption and fills the
  // rest. An underline spans 40% of the width, 1 point above the line's foot.
  double name_w = c.width() * 0.3;
  DrawTextIn(c.cr(), item.text + " :", style, c.left(), c.y(), name_w, h, 2);
  double x = c.left() + name_w + 6;
  if (item.underline) {
    cairo_set_line_width(c.cr(), 0.7);
    cairo_move_to(c.cr(), x, c.y() + h - 1);
    cairo_line_to(c.cr(), x + c.width() * 0.4, c.y() + h - 1);
    cairo_stroke(c.cr());
  } else {
    DrawTextIn(c.cr(), item.value, style, x, c.y(), c.left() + c.width() - x, h);
  }
  c.Advance(h);
}

void DrawItem(PageCursor& c, const PageItem& item) {
  switch (item.kind) {
    case PageItem::kTitle: DrawCentred(c, item.text, HeadingFace(item.size)); break;
    case PageItem::kHeading:
      // Headings get 4 points of space above them before the centred text.
      c.Advance(4);
      DrawCentred(c, item.text, HeadingFace(11));
      break;
    case PageItem::kRule: DrawRule(c); break;
    case PageItem::kParagraph: {
      TextStyle style = HeadingFace(9, false);
      DrawLines(c, WrapText(c.cr(), item.text, style, c.width()), style);
      break;
    }
    case PageItem::kPicture: DrawPicture(c, item.text, item.scale); break;
    case PageItem::kInfoRow: DrawInfoRow(c, item); break;
    case PageItem::kMono: DrawLines(c, item.lines, MonoFace(8)); break;
    case PageItem::kTable: DrawTable(c, item.table); break;
    case PageItem::kEntry: DrawEntry(c, item.entry); break;
    case PageItem::kCertificate: DrawCertificate(c, item.text, item.qr); break;
    case PageItem::kFoot: DrawFoot(c, item); break;
  }
}

}  // namespace

PageGeometry TemplateGeometry(const ReportTemplate& t) {
  PageMargins m = TemplateMargins(t);
  PageGeometry g;
  g.width = t.page_width * kPoints;
  g.height = t.page_height * kPoints;
  g.margins = {m.left * kPoints, m.right * kPoints, m.top * kPoints, m.bottom * kPoints};
  return g;
}

void DrawDocuments(cairo_t* cr, const PageGeometry& geometry, const std::vector<PageDocument>& documents,
                   bool first_page_only) {
  PageCursor c(cr, geometry, first_page_only);
  for (const PageDocument& doc : documents) {
    c.NewDocument();
    if (c.stopped()) break;
    if (first_page_only) {
      for (const PageItem& item : doc.items) {
        // The foot height plus 6 points is kept free, so body items stop above the foot box.
        if (item.kind == PageItem::kFoot) c.ReserveFoot(FootHeight(item) + 6);
      }
    }
    DrawHeader(c, doc.header);
    for (const PageItem& item : doc.items) {
      if (item.kind == PageItem::kFoot && first_page_only) {
        // The preview keeps the foot box at the foot of its one page.
        PageCursor foot(cr, geometry, true);
        foot.Advance(c.PageBottom() - foot.y() - FootHeight(item));
        DrawFoot(foot, item);
        continue;
      }
      DrawItem(c, item);
    }
  }
  // In PDF mode the last page is ended here, because NewDocument only ends pages before later
  // documents.
  if (!first_page_only) cairo_show_page(cr);
}
