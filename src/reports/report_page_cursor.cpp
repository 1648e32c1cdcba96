/*
 * Tracks where the next item goes across pages. Drawers call Fit before drawing and Advance after.
 * A full page ends through NextPage, or stops everything in first-page mode, and NewDocument
 * starts each later document on a new page.
 */
#include "reports/report_page_cursor.h"

#include <cairo.h>

PageCursor::PageCursor(cairo_t* cr, const PageGeometry& g, bool first_page_only)
    : cr_(cr), g_(g), first_page_only_(first_page_only), y_(g.margins.top), bottom_(PageBottom()) {}

void PageCursor::NextPage() {
  if (first_page_only_) {
    stopped_ = true;
    return;
  }
  cairo_show_page(cr_);
  y_ = g_.margins.top;
}

bool PageCursor::Fit(double h) {
  if (stopped_) return false;
  drawn_ = true;
  // An item taller than a whole page is placed anyway when the cursor is already at the top
  // margin, so it never loops on new pages.
  if (y_ + h <= bottom_ || y_ <= g_.margins.top) return true;
  NextPage();
  return !stopped_;
}

void PageCursor::NewDocument() {
  bottom_ = PageBottom();
  if (drawn_) NextPage();
  drawn_ = true;
}
