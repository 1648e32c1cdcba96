// The writing position on report pages: where the next item goes and when a page is full.
#pragma once

#include "reports/report_page_draw.h"

class PageCursor {
 public:
  PageCursor(cairo_t* cr, const PageGeometry& g, bool first_page_only);
  cairo_t* cr() const { return cr_; }
  double left() const { return g_.margins.left; }
  double width() const { return g_.width - g_.margins.left - g_.margins.right; }
  double y() const { return y_; }
  void Advance(double h) { y_ += h; }
  // Room below the cursor on this page.
  double Room() const { return bottom_ - y_; }
  // Makes room for `h` points, starting a new page when needed (a block taller than a
  // page is drawn at the top of a new one). False when only the first page is drawn and
  // it is full.
  bool Fit(double h);
  // Starts a new page unless nothing has been drawn yet.
  void NewDocument();
  // Keeps `h` points at the foot of every page free (the preview's foot box).
  void ReserveFoot(double h) { bottom_ = g_.height - g_.margins.bottom - h; }
  double PageBottom() const { return g_.height - g_.margins.bottom; }
  bool stopped() const { return stopped_; }

 private:
  void NextPage();
  cairo_t* cr_;
  PageGeometry g_;
  bool first_page_only_;
  bool drawn_ = false;
  bool stopped_ = false;
  double y_ = 0, bottom_ = 0;
};
