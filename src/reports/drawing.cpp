/*
 * Draws on cairo contexts for report pages and labels: it loads pictures into image surfaces, lays
 * out one-line text through pango, encodes and paints QR codes, and paints Code 39 barcodes.
 * MeasureText and DrawTextIn build their layouts through the same MakeLayout, so a measured size
 * matches what is drawn. A QR code is encoded once by EncodeQr into QrModules and can then be
 * painted by DrawQr at any size. FinishSurface ends a drawing and reports a failed surface.
 */
#include "reports/drawing.h"

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>
#include <qrencode.h>
#include <zint.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "platform/fs.h"

namespace {

// The largest 8-bit payload a QR code can hold at error level L.
constexpr size_t kQrLargestText = 2953;

// mgr must stay the first member: OnJpegError casts the jpeg_error_mgr pointer libjpeg hands back
// into a JpegError.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg calls error_exit on a fatal error and expects it not to return. The longjmp resumes at
// the setjmp in LoadJpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Decodes into a cairo RGB24 surface. Every object is created before the jump point so that
// an error longjmp leaves nothing behind.
cairo_surface_t* LoadJpeg(FILE* file) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = OnJpegError;
  cairo_surface_t* surface = nullptr;
  // setjmp returns non-zero only when reached again through OnJpegError. surface is null until it
  // is created, so only what exists is destroyed.
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    if (surface != nullptr) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Requests three-byte RGB output, which the packing loop below assumes.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  // cairo returns an error surface rather than null when it cannot create one, and that surface
  // must still be destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    jpeg_destroy_decompress(&info);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // cairo requires a flush before its pixel data is written directly and mark_dirty afterwards.
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::unique_ptr<JSAMPLE[]> row(new JSAMPLE[info.output_width * 3]);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.get()};
    // Read before jpeg_read_scanlines advances output_scanline, so it names the row now being
    // filled.
    unsigned line = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(line) * stride);
    for (unsigned x = 0; x < info.output_width; ++x) {
      // RGB24 keeps each pixel as a native 32-bit word with red in bits 16 to 23, green in 8 to 15
      // and blue in 0 to 7. For example, bytes 0x12, 0x34, 0x56 become 0xff123456.
      out[x] = 0xff000000u | (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  return surface;
}

PangoLayout* MakeLayout(cairo_t* cr, const std::string& text, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  // An absolute size is given in device units and scaled by PANGO_SCALE, so size_px does not
  // depend on the context's resolution.
  pango_font_description_set_absolute_size(font, style.size_px * PANGO_SCALE);
  // bold wins when both bold and semi_bold are set.
  pango_font_description_set_weight(font, style.bold        ? PANGO_WEIGHT_BOLD
                                          : style.semi_bold ? PANGO_WEIGHT_SEMIBOLD
                                                            : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // Single-paragraph mode keeps newline characters from starting new lines, so every text is laid
  // out on one line.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

std::string CollapseBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Only the second and later blanks of a run are dropped, and tabs and newlines are kept. For
    // example, "a   b" becomes "a b".
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

}  // namespace

bool FinishSurface(cairo_t* cr, cairo_surface_t* surface, std::string& error) {
  // cr is destroyed before the surface is finished, so its pending drawing reaches the surface.
  // The status is read before the surface is destroyed.
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status == CAIRO_STATUS_SUCCESS) return true;
  error = cairo_status_to_string(status);
  return false;
}

cairo_surface_t* LoadPicture(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string file = fs::Resolve(path);
  // Only a ".png" ending, in any case, selects the PNG reader; every other file is tried as JPEG.
  // A failed PNG read still returns a surface, which is destroyed here.
  if (fs::EndsWithIgnoreCase(file, ".png")) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_destroy(surface);
    return nullptr;
  }
  FILE* in = std::fopen(file.c_str(), "rb");
  if (in == nullptr) return nullptr;
  cairo_surface_t* surface = LoadJpeg(in);
  // The file is closed whether or not decoding succeeded.
  std::fclose(in);
  return surface;
}

void MeasureText(cairo_t* cr, const std::string& text, const TextStyle& style, double& width, double& height) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle logical;
  // Logical extents cover the font's full line height, not only the inked glyphs, so texts of one
  // style measure the same height.
  pango_layout_get_extents(layout, nullptr, &logical);
  width = static_cast<double>(logical.width) / PANGO_SCALE;
  height = static_cast<double>(logical.height) / PANGO_SCALE;
  g_object_unref(layout);
}

void DrawTextIn(cairo_t* cr, const std::string& text, const TextStyle& style, double x, double y, double w, double h,
                int align, int valign) {
  PangoLayout* layout = MakeLayout(cr, text, style);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double tw = static_cast<double>(logical.width) / PANGO_SCALE;
  double th = static_cast<double>(logical.height) / PANGO_SCALE;
  // For example, with x 10, w 100 and a text 40 wide, centre gives 40 and right gives 70. Any
  // other align or valign value behaves as left or top.
  double tx = align == 1 ? x + (w - tw) / 2 : align == 2 ? x + w - tw : x;
  double ty = valign == 1 ? y + (h - th) / 2 : valign == 2 ? y + h - th : y;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  // The clip keeps text wider than the box inside it. save and restore drop the clip and the black
  // source afterwards.
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, tx, ty);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

bool EncodeQr(const std::string& content, QrModules& out) {
  // Blanks are collapsed only above the capacity. A text that is still too long makes the encoder
  // return null, and EncodeQr returns false.
  std::string text = content.size() > kQrLargestText ? CollapseBlanks(content) : content;
  // Version 0 lets libqrencode choose the smallest version that fits.
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                   0, QR_ECLEVEL_L);
  if (code == nullptr) return false;
  out.side = code->width;
  out.dark.assign(static_cast<size_t>(code->width) * code->width, false);
  // In libqrencode's module bytes the lowest bit marks a dark module; the other bits are ignored.
  for (size_t i = 0; i < out.dark.size(); ++i) out.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return true;
}

void DrawQr(cairo_t* cr, const QrModules& qr, double x, double y, double side) {
  if (qr.side <= 0 || side <= 0) return;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, x, y, side, side);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Each module is side divided by the module count; for example, 100 units over 25 modules gives
  // 4 units. All dark squares are collected into one path and filled once.
  double module = side / qr.side;
  for (int row = 0; row < qr.side; ++row) {
    for (int col = 0; col < qr.side; ++col) {
      if (qr.dark[static_cast<size_t>(row) * qr.side + col]) {
        cairo_rectangle(cr, x + col * module, y + row * module, module, module);
      }
    }
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

bool DrawCode39(cairo_t* cr, const std::string& text, double x, double y, double w, double h) {
  if (text.empty() || w <= 0 || h <= 0) return false;
  zint_symbol* symbol = ZBarcode_Create();
  if (symbol == nullptr) return false;
  symbol->symbology = BARCODE_CODE39;
  symbol->show_hrt = 0;
  symbol->whitespace_width = 10;  // quiet zones, so that readers find the code's ends
  int rc = ZBarcode_Encode_and_Buffer_Vector(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size()), 0);
  // Return codes below ZINT_ERROR are success or warnings, so a warning still draws.
  bool drawn = rc < ZINT_ERROR && symbol->vector != nullptr && symbol->vector->width > 0;
  if (drawn) {
    // The symbol's own units are scaled separately on each axis to fill the rectangle, so the
    // quiet zones stretch along with the bars.
    double sx = w / symbol->vector->width;
    double sy = h / symbol->vector->height;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (zint_vector_rect* r = symbol->vector->rectangles; r != nullptr; r = r->next) {
      cairo_rectangle(cr, x + r->x * sx, y + r->y * sy, r->width * sx, r->height * sy);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Deleted on both paths; the vector belongs to the symbol and goes with it.
  ZBarcode_Delete(symbol);
  return drawn;
}
