/*
 * Builds a one-page certificate as a 612 by 792 unit SVG string, so that an external SVG-to-PDF
 * converter can draw the same page rptgen draws. SvgCertificate appends fixed heading texts, then
 * the system and device fields laid out by a running y that advances 10 units a line. It turns the
 * barcode and the QR code into filled rectangles through BarcodeShapes and QrShapes, inside one
 * group with black fill. A second group holds the stroked outlines of the notes boxes. Every text
 * passes through Escape, so record values cannot break the markup.
 */
#include "svg_certificate.h"

#include <zint.h>

#include <cstdio>

#include "reports/drawing.h"

namespace {

// Only the four characters that could start markup or end a double-quoted attribute are replaced;
// the apostrophe is left alone because every attribute here uses double quotes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string Text(double x, double y, double size, const std::string& family, const std::string& text,
                 const char* anchor = "start", bool bold = false) {
  char head[256];
  // Only the tag head goes through the fixed buffer; the escaped text is appended afterwards, so a
  // long value is never cut by the buffer size.
  std::snprintf(head, sizeof head, "<text x=\"%.1f\" y=\"%.1f\" font-family=\"%s\" font-size=\"%.1f\" text-anchor=\"%s\"%s>",
                x, y, family.c_str(), size, anchor, bold ? " font-weight=\"bold\"" : "");
  return head + Escape(text) + "</text>\n";
}

std::string Rect(double x, double y, double w, double h) {
  char r[160];
  std::snprintf(r, sizeof r, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", x, y, w, h);
  return r;
}

std::string QrShapes(const std::string& content, double x, double y, double side) {
  QrModules qr;
  if (!EncodeQr(content, qr)) return {};
  std::string out;
  // Module size in page units; for example, side 72 with a 25-module symbol gives 2.88 units per
  // module.
  double m = side / qr.side;
  for (int r = 0; r < qr.side; ++r) {
    for (int c = 0; c < qr.side; ++c) {
      // The dark flags are row-major. Each dark module becomes its own square with no merging, so
      // the output grows with the number of dark modules.
      if (qr.dark[r * qr.side + c]) out += Rect(x + c * m, y + r * m, m, m);
    }
  }
  return out;
}

std::string BarcodeShapes(const std::string& text, double x, double y, double w, double h) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_CODE39;
  // Turns off zint's human-readable line under the bars, since the caption is drawn as separate
  // text.
  symbol->show_hrt = 0;
  std::string out;
  // Warnings below ZINT_ERROR are accepted; if either encoding or vector output fails, the result
  // is empty and the page simply has no barcode.
  if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.c_str()), text.size()) < ZINT_ERROR &&
      ZBarcode_Buffer_Vector(symbol, 0) < ZINT_ERROR) {
    // Separate x and y scales map zint's vector units onto the requested box, so the bars are
    // stretched to fill exactly w by h.
    double sx = w / symbol->vector->width, sy = h / symbol->vector->height;
    for (zint_vector_rect* r = symbol->vector->rectangles; r != nullptr; r = r->next) {
      out += Rect(x + r->x * sx, y + r->y * sy, r->width * sx, r->height * sy);
    }
  }
  // The symbol is freed on both the success and the failure path.
  ZBarcode_Delete(symbol);
  return out;
}

}  // namespace

std::string SvgCertificate(const report_device_struct& dev, const report_system_struct& sys,
                           const std::string& logo_path) {
  // The same hash is printed on the page and placed in the QR payload.
  std::string hash = dev.stored_hash;
  std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\">\n"
      "<rect width=\"612\" height=\"792\" fill=\"white\"/>\n<g fill=\"black\">\n";
  svg += "<image x=\"18\" y=\"36\" width=\"105\" height=\"56\" xlink:href=\"file://" + logo_path + "\"/>\n";
  svg += Text(133, 48, 12, "Times New Roman", "Mervox Data Erasure", "start", true);
  svg += Text(133, 63, 12, "Times New Roman", "Certificate of Erasure", "start", true);
  svg += Text(133, 76, 8, "Times New Roman", "DocID: K7Q2M9XA-4TR8ZP-B3N6WD-H5J1CY");
  svg += Text(133, 86, 8, "Times New Roman", "Date: 03/08/2017");
  svg += Text(133, 96, 8, "Times New Roman", "Time: 17:17:09");
  svg += Text(306, 118, 10, "Times New Roman", "Acme Recycling", "middle", true);
  svg += Text(306, 130, 9, "Times New Roman", "Certified Data Sanitization", "middle", true);
  svg += "<rect x=\"18\" y=\"136\" width=\"576\" height=\"1\"/>\n";
  svg += Text(306, 156, 11, "Times New Roman", "System Information", "middle", true);
  const std::pair<const char*, std::string> lines[] = {
      {"Manufacturer:", sys.manufacturer}, {"Product Name:", sys.product_name}, {"Serial Number:", sys.serial},
      {"Memory:", sys.memory},           {"Processor:", sys.processor},        {"Video:", sys.video},
  };
  // The six system lines sit at y 170 to 220; y then ends at 230 and becomes 240 for the device
  // heading.
  double y = 170;
  for (const auto& [caption, value] : lines) {
    svg += Text(18, y, 8, "Courier New", caption) + Text(130, y, 8, "Courier New", value);
    y += 10;
  }
  y += 10;
  svg += Text(18, y, 8, "Courier New", "1)  " + dev.serial);
  const std::pair<const char*, std::string> fields[] = {
      {"SERIALNUM", dev.serial}, {"MODEL", dev.model}, {"CAPACITY", dev.capacity}, {"STATUS", dev.result_text}};
  for (const auto& [caption, value] : fields) {
    // The four fields land at y 250 to 280, which places the barcode caption at 292 and the bars
    // from 284 to 310.
    y += 10;
    svg += Text(34, y, 8, "Courier New", caption) + Text(134, y, 8, "Courier New", value);
  }
  svg += Text(34, y + 12, 8, "Courier New", "SN_BARCODE");
  svg += BarcodeShapes(dev.serial, 134, y + 4, 260, 26);
  y += 50;
  svg += Text(18, y, 8, "Courier New", "Certification Hash: " + hash);
  // With y at 330, the 72-unit QR square spans 320 to 392 vertically and ends at x 594, the right
  // margin of the 576-wide rule.
  svg += QrShapes("CERT;SN=" + dev.serial + ";HASH=" + hash + ";RESULT=" + dev.result_text, 522, y - 10, 72);
  // Closes the black-fill group and draws the two box outlines unfilled; the later texts sit
  // outside both groups and take SVG's default black fill.
  svg += "</g>\n<g fill=\"none\" stroke=\"black\">\n<rect x=\"18\" y=\"660\" width=\"576\" height=\"96\"/>\n"
         "<rect x=\"21\" y=\"663\" width=\"201\" height=\"90\"/>\n</g>\n";
  svg += Text(26, 675, 8, "Times New Roman", "DRIVE NOTES", "start", true);
  svg += Text(232, 675, 8, "Times New Roman", "METHODS", "start", true);
  svg += Text(236, 686, 7, "Courier New", " 1)   " + dev.method);
  svg += Text(232, 700, 8, "Times New Roman", "RULES", "start", true);
  return svg + "</svg>\n";
}
