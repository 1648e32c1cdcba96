// Faces and line breaking of the report pages.
#include <cairo.h>

#include "reports/report_page_parts.h"

// Bold is the default in the header, so callers ask for regular text explicitly.
TextStyle HeadingFace(double size, bool bold) {
  TextStyle s;
  s.family = "Times New Roman";
  s.size_px = size;
  s.bold = bold;
  return s;
}

TextStyle MonoFace(double size) {
  TextStyle s;
  s.family = "Courier New";
  s.size_px = size;
  return s;
}

namespace {

double Width(cairo_t* cr, const std::string& text, const TextStyle& style) {
  double w = 0, h = 0;
  MeasureText(cr, text, style, w, h);
  return w;
}

// Appends `word` to `lines`, cutting it where it is wider than a line.
void PlaceWord(cairo_t* cr, std::string word, const TextStyle& style, double width, std::vector<std::string>& lines) {
  // Expects `lines` to hold at least one line, which WrapText makes sure of. The word joins the
  // last line if the result fits; otherwise it starts a new line.
  std::string& last = lines.back();
  std::string joined = last.empty() ? word : last + " " + word;
  if (Width(cr, joined, style) <= width) {
    last = joined;
    return;
  }
  if (!last.empty()) lines.emplace_back();
  // A piece is shrunk to 3/4 until it fits or reaches 1 character. A 20-character word tries 19,
  // then 14, then 10, and so on. A single character is kept even when it is wider than a line.
  while (word.size() > 1 && Width(cr, word, style) > width) {
    size_t keep = word.size() - 1;
    while (keep > 1 && Width(cr, word.substr(0, keep), style) > width) keep = keep * 3 / 4;
    lines.back() = word.substr(0, keep);
    lines.emplace_back();
    word.erase(0, keep);
  }
  lines.back() = word;
}

}  // namespace

std::vector<std::string> WrapText(cairo_t* cr, const std::string& text, const TextStyle& style, double width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The `<=` means empty text, or text that ends with a newline, still yields one last empty
  // paragraph. Each paragraph starts a new line, so blank lines inside the text are kept.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    lines.emplace_back();
    size_t pos = 0;
    while (pos < paragraph.size()) {
      // Spaces and tabs separate words; runs of blanks give no empty words.
      size_t blank = paragraph.find_first_of(" \t", pos);
      if (blank == std::string::npos) blank = paragraph.size();
      if (blank > pos) PlaceWord(cr, paragraph.substr(pos, blank - pos), style, width, lines);
      pos = blank + 1;
    }
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Trailing empty lines have been dropped, so empty or blank-only text yields no lines at all.
  return lines;
}
