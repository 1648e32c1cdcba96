/*
 * Writes a white RGB JPEG with a black centre block, using libjpeg's usual sequence: create, stdio
 * destination, size and colour space, defaults, start, one scanline per row, finish, destroy. An
 * error from folder creation is swallowed. A failed open or a failed close returns false.
 */
#include "reports/jpeg_fixture.h"

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

bool WriteTestJpeg(const std::string& path, int width, int height) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(width * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The bounds are strict: for width 8, only x 3 to 5 are dark.
      bool dark = x > width / 4 && x < width * 3 / 4 && y > height / 4 && y < height * 3 / 4;
      row[x * 3] = row[x * 3 + 1] = row[x * 3 + 2] = dark ? 0 : 255;
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(out) == 0;
}
