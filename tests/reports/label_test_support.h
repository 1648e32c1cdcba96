// What the label tests share: reading symbols back with zbarimg, finding the dark pixels of
// a drawn canvas, and running the real `hbserver` verb.
#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

// The texts zbarimg reads from `image` with only `symbology` enabled ("qrcode", "code39");
// each symbol's data followed by "\n". Empty when nothing is read.
std::string ZbarRead(const std::string& image, const std::string& symbology);

// The bounding box of dark pixels inside the region (x0, y0) .. (x1, y1) (exclusive) of an
// RGB24/ARGB32 image surface; `found` false when there is none.
struct DarkBox {
  bool found = false;
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
};
DarkBox FindDark(cairo_surface_t* surface, int x0, int y0, int x1, int y1);

// Runs `hbserver <args>` in the current folder; returns its exit status, with its stderr
// in `err` when given.
int RunHbserver(const std::string& args, std::string* err = nullptr);
