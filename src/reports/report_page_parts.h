// The drawing steps of report pages, one per kind of item, used by the page drawer.
#pragma once

#include <string>
#include <vector>

#include "reports/drawing.h"
#include "reports/report_page_cursor.h"

// Faces of the report pages: headings in Times New Roman, tables in Courier New.
TextStyle HeadingFace(double size, bool bold = true);
TextStyle MonoFace(double size);
constexpr double kLineGap = 1.25;  // line height over character height

// `text` broken into lines no wider than `width` (words longer than a line are cut).
std::vector<std::string> WrapText(cairo_t* cr, const std::string& text, const TextStyle& style, double width);

void DrawHeader(PageCursor& c, const PageHeader& h);
void DrawPicture(PageCursor& c, const std::string& path, double scale);
void DrawTable(PageCursor& c, const PageTable& t);
void DrawEntry(PageCursor& c, const PageEntry& e);
void DrawCertificate(PageCursor& c, const std::string& hash_line, const std::string& qr);
void DrawFoot(PageCursor& c, const PageItem& foot);
// Height the foot box takes.
double FootHeight(const PageItem& foot);
