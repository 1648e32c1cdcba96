// Draws report documents (display lists) onto cairo pages in points, breaking pages where
// an item does not fit; tables continue on the next page under their repeated headings.
#pragma once

#include <vector>

#include "reports/report_page_items.h"
#include "reports/report_template.h"

typedef struct _cairo cairo_t;

struct PageGeometry {
  double width = 612, height = 792;  // points
  PageMargins margins{};             // points
};
PageGeometry TemplateGeometry(const ReportTemplate& t);

// Draws every document, each from a new page; cairo_show_page ends each page. With
// `first_page_only` only the first page is drawn (what does not fit is left out) and it is
// not shown, so the caller can take it as a picture.
void DrawDocuments(cairo_t* cr, const PageGeometry& geometry, const std::vector<PageDocument>& documents,
                   bool first_page_only);
