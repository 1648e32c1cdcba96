/*
 * Helpers the label tests share. ZbarRead runs zbarimg through a shell pipe and collects
 * everything it prints. FindDark scans a cairo image surface for pixels darker than mid-grey.
 * RunHbserver runs the built hbserver binary and returns its exit code, capturing stderr through a
 * scratch file in the current folder.
 */
#include "label_test_support.h"

#include <cairo.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <algorithm>
#include <cstdlib>

std::string ZbarRead(const std::string& image, const std::string& symbology) {
  // -Sdisable turns off every symbology and the second -S option turns on only the requested one.
  // --raw prints just each symbol's data, and stderr is discarded.
  std::string command = "zbarimg --quiet --raw -Sdisable -S" + symbology + ".enable '" + image + "' 2>/dev/null";
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

DarkBox FindDark(cairo_surface_t* surface, int x0, int y0, int x1, int y1) {
  // Flushing makes pending drawing visible in the pixel data read below.
  cairo_surface_flush(surface);
  DarkBox box;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  // The region is clamped to the surface, so negative or oversized bounds are fine. An empty
  // region leaves box.found false.
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      // Each pixel is four bytes; rows are `stride` bytes apart, which can exceed width times
      // four.
      const unsigned char* px = data + y * stride + x * 4;
      // A pixel is dark when its first three bytes sum below 384, that is, average below 128; the
      // fourth byte is ignored. For example, 127 in each byte sums to 381 and counts as dark,
      // while 128 sums to 384 and does not.
      if (px[0] + px[1] + px[2] >= 3 * 128) continue;
      if (!box.found) box = {true, x, y, x, y};
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

int RunHbserver(const std::string& args, std::string* err) {
  // HB_BINARY_DIR locates the built binary. stdout is dropped and stderr goes to hbserver.err in
  // the current folder.
  std::string command = std::string(HB_BINARY_DIR) + "/src/hbserver " + args + " >/dev/null 2>hbserver.err";
  int status = std::system(command.c_str());
  if (err != nullptr) {
    std::ifstream in("hbserver.err");
    std::stringstream s;
    s << in.rdbuf();
    *err = s.str();
  }
  // The scratch file is removed even when `err` is null.
  std::remove("hbserver.err");
  // A process that did not exit normally, such as one killed by a signal, reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
