// DrawLabel: the layout of a label template on a canvas (margins, two columns, barcode bands
// at the foot, header picture, line heights and the QR square) and the drawing of its rows.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "profiles/product_store.h"
#include "reports/label_draw.h"
#include "reports/label_pieces.h"
#include "reports/report_generation.h"

namespace {

// One row with what the layout needs to know about it.
struct PlannedRow {
  // Points into the template's column rows, so the template must outlive the plan.
  const LabelRow* row;
  std::string element;
  ElementValue value;
  bool barcode_band = false;  // drawn in a band at the foot, not in the flow
  ScaledPicture picture;      // "<IMAGE>" rows
  // Index of the source column, read by DrawBands for that column's alignment.
  int column = 0;
};

struct PlannedColumn {
  Box box;  // x, width; y and height of the flow
  int alignment = 0;
  std::vector<PlannedRow> rows;
  // Height of one text line in dots, never below 1 once PlanHeights has run.
  double line = 1;
  // Height reserved for the QR square, or 0 when the column has no <QRCODE> row.
  double qr_side = 0;
};

struct Plan {
  // Canvas size in dots and the dots per inch; the margins below are also in dots.
  double W = 0, H = 0, dpi = 96;
  double top = 0, bottom = 0, left = 0, right = 0;
  PlannedColumn columns[2];
  int column_count = 1;
  double header_h = 0;
  std::vector<const PlannedRow*> bands;  // barcode rows drawn at the foot
  // Height each band takes; all bands share it.
  double band_h = 0;
};

bool Portrait(int orientation) { return orientation == 1 || orientation == 3; }

// Inches to dots, where a negative margin or one above the limit becomes 0 rather than being
// clamped: 0.5 inch at 203 dpi is 101.5 dots, which is kept on a 1000-dot side but dropped on a
// 400-dot side, whose limit is 80.
double Margin(double inches, double dpi, double limit) {
  double dots = inches * dpi;
  return dots < 0 || dots > limit ? 0 : dots;
}

bool IsBarcodeRow(const LabelRow& row) { return row.text.find("BARCODE") != std::string::npos; }

std::string QrFolder() { return ReportFolder(GetProductSettings()->report_folder); }

void PlanColumns(Plan& p, const LabelTemplate& t) {
  p.left = Margin(t.left, p.dpi, 0.2 * p.W);
  p.right = Margin(t.right, p.dpi, 0.2 * p.W);
  p.top = Margin(t.top, p.dpi, 0.2 * p.H);
  p.bottom = Margin(t.bottom, p.dpi, 0.2 * p.H);
  // Column 1's size is a percentage of the printable width, and any value outside 1..100 counts as
  // 100, which keeps a single column.
  int size = t.columns[0].size > 0 && t.columns[0].size <= 100 ? t.columns[0].size : 100;
  double printable = p.W - p.left - p.right;
  p.columns[0].box = {p.left, p.top, printable * size / 100.0, 0};
  if (size != 100) {
    // Column 2 starts after a gap of 7% of the canvas width and runs to the right margin: with W
    // 800, margins of 40 and size 50, column 1 is 360 wide and column 2 starts at 456 and is 304
    // wide. When no room is left, column 2 is not created.
    double x2 = p.left + p.columns[0].box.w + 0.07 * p.W;
    if (p.W - p.right - x2 > 0) {
      p.columns[1].box = {x2, p.top, p.W - p.right - x2, 0};
      p.column_count = 2;
    }
  }
}

void PlanRows(Plan& p, const LabelTemplate& t, const report_device_struct* dev, const report_system_struct* sys) {
  bool fixed = t.font == 1;
  int user_fields = ProfileUserFieldCount();
  // Types from kLabelBattery upward are treated as component labels, whose barcodes stack in bands
  // of their own.
  bool component = t.type >= kLabelBattery;
  for (int c = 0; c < p.column_count; ++c) {
    const LabelColumn& source = t.columns[c];
    PlannedColumn& col = p.columns[c];
    col.alignment = source.alignment;
    // At most kMaxLabelRows rows per column are planned.
    size_t n = std::min<size_t>(source.rows.size(), kMaxLabelRows);
    for (size_t i = 0; i < n; ++i) {
      PlannedRow r{&source.rows[i], LabelRowElement(source.rows[i].text), {}, false, {}, c};
      r.value = LabelElementValue(r.row->text, dev, sys, fixed, user_fields);
      // Barcode rows of column 1 always go to the foot; those of column 2 go there only on
      // component labels.
      r.barcode_band = IsBarcodeRow(*r.row) && (c == 0 || component);
      col.rows.push_back(std::move(r));
    }
  }
  // A barcode in column 2 joins column 2's flow only when column 1 has none.
  bool column1_barcode = std::any_of(p.columns[0].rows.begin(), p.columns[0].rows.end(),
                                     [](const PlannedRow& r) { return r.barcode_band; });
  if (!component && column1_barcode && p.column_count == 2) {
    auto& rows = p.columns[1].rows;
    rows.erase(std::remove_if(rows.begin(), rows.end(), [](const PlannedRow& r) { return IsBarcodeRow(*r.row); }),
               rows.end());
  }
  // Band pointers are taken only after the erase above, because erasing moves rows and would leave
  // earlier pointers dangling; the row vectors must not change from here on.
  for (int c = 0; c < p.column_count; ++c) {
    for (PlannedRow& r : p.columns[c].rows) {
      if (r.barcode_band) p.bands.push_back(&r);
    }
  }
  // Component labels give each band 12% of the height, and other labels 8% in portrait or 18% in
  // landscape, so a 406-dot-high portrait label has bands of about 32 dots.
  p.band_h = component ? 0.12 * p.H : (Portrait(t.orientation) ? 0.08 : 0.18) * p.H;
}

void PlanHeader(Plan& p, const LabelTemplate& t, ScaledPicture& header, int& header_style) {
  for (int c = 0; c < p.column_count; ++c) {
    for (const PlannedRow& r : p.columns[c].rows) {
      // Only the first <IMAGE_HEADER> row is loaded; later ones are skipped once a surface exists.
      if (r.element != "<IMAGE_HEADER>" || header.surface != nullptr) continue;
      double right = p.columns[p.column_count - 1].box.x + p.columns[p.column_count - 1].box.w;
      // The header spans all columns and may take up to 12% of the printable height in portrait,
      // 60% otherwise.
      double limit = (Portrait(t.orientation) ? 0.12 : 0.6) * (p.H - p.top - p.bottom);
      header = LoadScaledPicture(LabelRowArgument(r.row->text), right - p.left, limit);
      header_style = r.row->style;
    }
  }
  // An unreadable header leaves h at 0, so the columns start right at the top margin.
  p.header_h = header.h;
}

bool CountsAsLine(const PlannedRow& r) {
  return !r.barcode_band && r.element != "<QRCODE>" && r.element != "<IMAGE>" && r.element != "<IMAGE_HEADER>";
}

// Line height and QR side of each column.
void PlanHeights(Plan& p, const LabelTemplate& t) {
  // The height left after every band and both margins; each column then subtracts the header from
  // it.
  double content = p.H - p.bands.size() * p.band_h - p.top - p.bottom;
  for (int c = 0; c < p.column_count; ++c) {
    PlannedColumn& col = p.columns[c];
    col.box.y = p.top + p.header_h;
    double T = content - p.header_h;
    int L = 0;
    bool qr = false;
    for (PlannedRow& r : col.rows) {
      if (r.element == "<IMAGE>") {
        r.picture = LoadScaledPicture(LabelRowArgument(r.row->text), col.box.w, 0.6 * (p.H - p.top - p.bottom));
        T -= r.picture.h;
      } else if (r.element == "<QRCODE>") {
        qr = true;
      } else if (CountsAsLine(r)) {
        // A row with a second line counts as two lines.
        L += r.value.second.empty() ? 1 : 2;
      }
    }
    bool fixed = t.font == 1 && t.vlines > 0;
    // Fixed sizing with vlines divides the content height evenly, whatever the row count: 600 dots
    // and 12 vlines give 50-dot lines.
    if (fixed) col.line = content / t.vlines;
    if (qr) {
      double r = 0.1 * p.H;
      double room = std::max(1.0, std::min(T, col.box.w));
      // Without fixed lines the QR side is the smaller of the free height and the column width,
      // minus an allowance of 10% of the height per text line; with fixed lines, the real height
      // of those lines is subtracted instead.
      double s = fixed ? room - L * col.line : (T < col.box.w ? T : col.box.w) - L * r;
      // Many rows would leave the code no room at all: it keeps a readable minimum.
      col.qr_side = std::clamp(s, std::min(r, room), room);
      T -= col.qr_side;
    }
    // The remaining height is shared among the text lines: T of 300 after the QR with 6 lines
    // gives 50 dots each, and with no lines the divisor is 1.
    if (!fixed) col.line = T / std::max(L, 1);
    col.line = std::max(col.line, 1.0);
    // Every column gets the same flow height, the content height less the header.
    col.box.h = content - p.header_h;
  }
}

void DrawQrRow(cairo_t* cr, const PlannedRow& r, const PlannedColumn& col, double y,
               const report_device_struct* dev, const report_system_struct* sys) {
  QrModules qr;
  if (!CreateQRFromTemplate(LabelRowArgument(r.row->text), dev, sys, QrFolder(), qr) || qr.side <= 0) {
    // Never another content in its place: the square stays blank.
    WriteLogF(0, "DrawLabel: no QR code for row '%s'\n", r.row->text.c_str());
    return;
  }
  // Each module is a whole number of dots, and at least 1: a qr_side of 100 with a 25-module code
  // gives 4-dot modules and a 100-dot square.
  double module = std::max(1.0, std::floor(col.qr_side / qr.side));
  double side = module * qr.side;
  double x = col.box.x, top = y;
  int align = RowAlign(r.row->style), valign = RowVAlign(r.row->style);
  if (align == 1) x += (col.box.w - side) / 2;
  if (align == 2) x += col.box.w - side;
  if (valign == 1) top += (col.qr_side - side) / 2;
  if (valign == 2) top += col.qr_side - side;
  // Position is rounded to whole dots so the whole-dot modules line up with the pixel grid.
  DrawQr(cr, qr, std::round(x), std::round(top), side);
}

void DrawColumn(cairo_t* cr, const Plan& p, PlannedColumn& col, const LabelTemplate& t,
                const report_device_struct* dev, const report_system_struct* sys) {
  double y = col.box.y;
  for (PlannedRow& r : col.rows) {
    const int style = r.row->style;
    // Bands are drawn by DrawBands and the header by DrawLabel before the columns, so both are
    // skipped in the flow.
    if (r.barcode_band || r.element == "<IMAGE_HEADER>") continue;
    if (r.element == "<IMAGE>") {
      double h = r.picture.h;
      DrawScaledPicture(cr, r.picture, {col.box.x, y, col.box.w, h}, RowAlign(style));
      y += h;
    } else if (r.element == "<QRCODE>") {
      DrawQrRow(cr, r, col, y, dev, sys);
      y += col.qr_side;
    } else if (r.element == "<BAR_FULL>" || r.element == "<BAR_COLUMN>") {
      DrawRule(cr, col.box.x, r.element == "<BAR_FULL>" ? p.W : col.box.x + col.box.w, y + 3);
      y += 7;
    } else if (r.element == "<WHITESPACE_SMALL>") {
      // A small gap is a whole fixed line, or half of a computed one.
      y += t.font == 1 && t.vlines > 0 ? col.line : col.line / 2;
    } else {
      DrawLabelText(cr, r.value.value, {col.box.x, y, col.box.w, col.line}, p.dpi, style);
      y += col.line;
      if (!r.value.second.empty()) {
        DrawLabelText(cr, r.value.second, {col.box.x, y, col.box.w, col.line}, p.dpi, style);
        y += col.line;
      }
    }
  }
}

void DrawBands(cairo_t* cr, const Plan& p, bool component) {
  // On other labels the first band is the lowest, ending 2 dots above the canvas edge, and later
  // bands stack above it.
  double bottom = p.H - (component ? 0 : 2);
  for (size_t i = 0; i < p.bands.size(); ++i) {
    const PlannedRow& r = *p.bands[i];
    int index = 0;
    // The barcode size is fitted to the canvas width only; the band's box clips anything taller.
    double h = FitBarcodeHeight(r.value.value, p.W, 0, p.dpi, index);
    WriteLogF(0, "BarcodeFontIndex = %d,  %d / %d\n", index, static_cast<int>(BarcodeWidth(r.value.value, h)),
              static_cast<int>(p.W));
    if (component) {
      // Stacked from the foot upwards in row order, each ending 3 dots above its band's edge.
      double band_top = p.H - (p.bands.size() - i) * p.band_h;
      int alignment = p.columns[r.column].alignment;
      // Column alignment 1 maps to placement 2 and 2 to 1, swapping the two, while 0 stays left.
      int align = alignment == 1 ? 2 : alignment == 2 ? 1 : 0;
      DrawBarcodeIn(cr, r.value.value, h, {p.left, band_top, p.W - p.left - p.right, p.band_h - 3}, align, 2);
    } else {
      double band_bottom = bottom - i * p.band_h;
      WriteLogF(0, "Draw Barcode (%d / %p)  height = %d  region (%d,%d) -> (%d,%d)\n", static_cast<int>(i),
                static_cast<const void*>(&r), static_cast<int>(p.band_h), 0, static_cast<int>(band_bottom - p.band_h),
                static_cast<int>(p.W), static_cast<int>(band_bottom));
      // Non-component bands span the full canvas width, ignoring the margins, and are centred.
      DrawBarcodeIn(cr, r.value.value, h, {0, band_bottom - p.band_h, p.W, p.band_h}, 1, 2);
    }
  }
}

}  // namespace

void DrawLabel(cairo_t* cr, int width, int height, double dpi, const LabelTemplate& t,
               const report_device_struct* dev, const report_system_struct* sys) {
  WriteLogF(0, "label template: %s\n", t.name.c_str());
  // The state is saved so the white fill and black source do not reach the caller's context.
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);

  Plan p;
  p.W = width;
  p.H = height;
  p.dpi = dpi > 0 ? dpi : 96;
  // The planning steps run in this order because rows need the column count, the header needs the
  // column widths, and heights need the bands and the header height.
  PlanColumns(p, t);
  PlanRows(p, t, dev, sys);
  ScaledPicture header;
  int header_style = 0;
  PlanHeader(p, t, header, header_style);
  PlanHeights(p, t);

  // The header spans from the left margin to the right edge of the last column.
  double combined = p.columns[p.column_count - 1].box.x + p.columns[p.column_count - 1].box.w - p.left;
  DrawScaledPicture(cr, header, {p.left, p.top, combined, p.header_h}, RowAlign(header_style));
  for (int c = 0; c < p.column_count; ++c) DrawColumn(cr, p, p.columns[c], t, dev, sys);
  DrawBands(cr, p, t.type >= kLabelBattery);
  // Pictures that were drawn were already released by DrawScaledPicture; this frees the rest, and
  // releasing an empty picture does nothing.
  for (int c = 0; c < p.column_count; ++c) {
    for (PlannedRow& r : p.columns[c].rows) ReleasePicture(r.picture);
  }
  cairo_restore(cr);
}
