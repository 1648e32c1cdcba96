// The pieces a label is drawn from: text fitted to a line, Code 39 barcodes in the sizes of
// the barcode font, pictures scaled into a box, rules; and label files kept in memory.
#pragma once

#include <cairo.h>

#include <string>

// A rectangle in canvas dots.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// Horizontal (0 left, 1 centre, 2 right) and vertical (0 top, 1 centre, 2 bottom) placement
// from a row's style bits.
int RowAlign(int style);
int RowVAlign(int style);

// The character height in dots of font size `size` at `dpi` dots per inch.
double FontSizeDots(int size, double dpi);

// The width a Code 39 barcode of `text` (start and stop "*" included) takes at character
// height `height`.
double BarcodeWidth(const std::string& text, double height);
// The character height of the largest barcode font size whose barcode is narrower than
// `max_width` (and, when `max_height` is above 0, lower than it); the smallest size when
// none is. `index` receives the size's place in the table.
double FitBarcodeHeight(const std::string& text, double max_width, double max_height, double dpi, int& index);

// Draws `text` ("*SERIAL*") as a barcode of character height `height`, placed in `box` by
// `align` and `valign`, clipped to the box.
void DrawBarcodeIn(cairo_t* cr, const std::string& text, double height, const Box& box, int align, int valign);

// Draws a text line in the largest label size that fits the box (the barcode font for a text
// starting with "*"), clipped to it; bold rows in the semi-bold face.
void DrawLabelText(cairo_t* cr, const std::string& text, const Box& box, double dpi, int style);

// A picture scaled into `max_w` x `max_h` with its proportions kept: its drawn height (0
// when the picture cannot be read) and width.
struct ScaledPicture {
  cairo_surface_t* surface = nullptr;
  double w = 0, h = 0;
};
ScaledPicture LoadScaledPicture(const std::string& path, double max_w, double max_h);
// Draws it at the top of `box`, placed horizontally by `align`, and releases it.
void DrawScaledPicture(cairo_t* cr, ScaledPicture& picture, const Box& box, int align);
void ReleasePicture(ScaledPicture& picture);

// A horizontal rule from x0 to x1 at y.
void DrawRule(cairo_t* cr, double x0, double x1, double y);

// A cairo write function appending to the std::string `closure` (PNG and PDF streams kept in
// memory until they are saved whole).
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length);
