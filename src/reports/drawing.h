// Drawing helpers the report pages and the labels share: pictures (JPEG, PNG), text in the
// named faces through pango, QR codes (libqrencode) and Code 39 barcodes (libzint).
#pragma once

#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Ends a drawing: destroys `cr`, finishes and destroys `surface` (a PDF is written whole
// then). False with cairo's reason in `error` when the surface failed.
bool FinishSurface(cairo_t* cr, cairo_surface_t* surface, std::string& error);

// A JPEG (libjpeg) or PNG picture as a cairo image surface; nullptr when it cannot be read.
// The caller destroys it.
cairo_surface_t* LoadPicture(const std::string& path);

// Text faces: "Arial", "Times New Roman", "Courier New" (fontconfig maps them onto the
// installed metric-compatible faces).
struct TextStyle {
  std::string family = "Arial";
  double size_px = 12;  // character height in device units
  bool bold = false;
  bool semi_bold = false;
};
// Rendered width and height of `text` in device units.
void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double& width, double& height);
// Draws `text` on one line inside the rectangle, clipped to it; `align` 0 left, 1 centre,
// 2 right; `valign` 0 top, 1 centre, 2 bottom.
void DrawTextIn(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w, double h,
                int align = 0, int valign = 0);

// A QR code as modules: `side` x `side`, true for dark.
struct QrModules {
  int side = 0;
  std::vector<bool> dark;
};
// Encodes `content` as 8-bit data, level L, automatic version; a text longer than 2953
// bytes first has its runs of blanks collapsed. False when it cannot be encoded.
bool EncodeQr(const std::string& content, QrModules& out);
// Draws the code as black squares in a `side` square at (x, y) (white background).
void DrawQr(cairo_t* cr, const QrModules& qr, double x, double y, double side);

// Draws `text` as a Code 39 barcode (bars only, no human-readable line) filling the
// rectangle; false when the text cannot be encoded.
bool DrawCode39(cairo_t* cr, const std::string& text, double x, double y, double w, double h);
