/*
 * Reads and writes the INI-style text of label and QR templates, and loads or saves them by name
 * through the template-file helpers. For label text, the head and the two column spans are cut out
 * with Part, because both columns use the same key names. Parsing clamps the row and element
 * counts. Formatting writes CR LF lines in the same key order, with counts capped to match. Load
 * reads through ReadNamedTemplate, parses, then stamps the requested name. Save formats and hands
 * the text to SaveTemplateText.
 */
#include "reports/label_template.h"

#include <algorithm>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "reports/log_scan.h"
#include "reports/template_files.h"

namespace {

// Row text width passed to GetIniValue when reading, and passed plus one to KeepWidth when writing
// or re-parsing editor text.
constexpr size_t kLabelRowSize = 260;
// Element width used in the same two ways for QR elements.
constexpr size_t kQrElementSize = 32;

// The text between `from` and `to` (either may be missing): a column's keys repeat those
// of the other column, so each column is looked up in its own part of the file only.
std::string Part(const std::string& text, const char* from, const char* to) {
  // A null `from` starts at the beginning. A `from` that is absent yields an empty string, which
  // ParseLabelTemplate treats as no template. `to` is searched from `begin`, so an earlier copy of
  // it is ignored. A missing `to` runs to the end. For example, with no "[COLUMN2]", column 1
  // takes the rest of the text.
  size_t begin = 0;
  if (from) {
    begin = text.find(from);
    if (begin == std::string::npos) return {};
  }
  size_t end = to ? text.find(to, begin) : std::string::npos;
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// For example, ("ROW%d", 3) gives "ROW3" and ("ELEMENT%d", 0) gives "ELEMENT0".
std::string Key(const char* format, int index) { return FormatText(format, index); }

// SIZE is read only for column 1. ELEMENTS is clamped to 0..32, so 40 reads 32 rows and a negative
// count reads none. Rows are cleared first, so a reused column keeps no old rows.
void ParseColumn(const std::string& part, bool has_size, LabelColumn& column) {
  if (has_size) GetIniValue(part, "", "SIZE", column.size);
  GetIniValue(part, "", "ALIGNMENT", column.alignment);
  GetIniValue(part, "", "VALIGNMENT", column.valignment);
  int count = 0;
  GetIniValue(part, "", "ELEMENTS", count);
  count = std::clamp(count, 0, kMaxLabelRows);
  column.rows.clear();
  for (int i = 0; i < count; ++i) {
    LabelRow row;
    GetIniValue(part, "", Key("ROW%d", i), row.text, kLabelRowSize);
    GetIniValue(part, "", Key("ROW%d_STYLE", i), row.style);
    column.rows.push_back(std::move(row));
  }
}

void FormatColumn(const LabelColumn& column, bool has_size, std::string& text) {
  // The ELEMENTS value written equals the number of rows written, so ParseColumn reads back
  // exactly these rows.
  const int count = std::min(static_cast<int>(column.rows.size()), kMaxLabelRows);
  if (has_size) text += FormatText("   SIZE          = %d\r\n", column.size);
  text += FormatText("   ALIGNMENT     = %d\r\n", column.alignment);
  text += FormatText("   VALIGNMENT    = %d\r\n", column.valignment);
  text += FormatText("   ELEMENTS      = %d\r\n", count);
  for (int i = 0; i < count; ++i) {
    std::string row = IniSafeString(KeepWidth(column.rows[i].text, kLabelRowSize + 1));
    text += FormatText("   ROW%d          = \"%s\"\r\n", i, row.c_str());
    text += FormatText("   ROW%d_STYLE    = %d\r\n", i, column.rows[i].style);
  }
}

// Label and QR names come from clients and print requests: only plain names are looked up.
bool ReadNamedTemplate(const std::string& name, TemplateKind kind, const char* kind_text, std::string& text) {
  // An empty name is refused before any lookup. Both failures log the same line, carrying the kind
  // text.
  std::string path;
  if (name.empty() || !ReadTemplateText(name, kind, path, text)) {
    WriteLogF(0, "\nCould not find template '%s' of type %s\n\n", name.c_str(), kind_text);
    return false;
  }
  return true;
}

}  // namespace

bool ParseLabelTemplate(const std::string& text, LabelTemplate& out) {
  // The head stops at "[COLUMN1]", so head keys are never taken from the columns. Without
  // "[LABEL_TEMPLATE]" the result is false and `out` is left untouched.
  const std::string head = Part(text, "[LABEL_TEMPLATE]", "[COLUMN1]");
  if (head.empty()) return false;
  // Fields are filled into a local copy and moved into `out` only on success.
  LabelTemplate t;
  GetIniValue(head, "", "TYPE", t.type);
  GetIniValue(head, "", "ORIENTATION", t.orientation);
  GetIniValue(head, "", "WIDTH", t.width);
  GetIniValue(head, "", "HEIGHT", t.height);
  GetIniValue(head, "", "TOP", t.top);
  GetIniValue(head, "", "BOTTOM", t.bottom);
  GetIniValue(head, "", "LEFT", t.left);
  GetIniValue(head, "", "RIGHT", t.right);
  GetIniValue(head, "", "SCALE", t.scale);
  // A SCALE of 0 or -2 becomes 1.0, so later multiplying by the scale never shrinks the label to
  // nothing or flips it.
  if (t.scale <= 0) t.scale = 1.0;
  GetIniValue(head, "", "FONT", t.font);
  GetIniValue(head, "", "VLINES", t.vlines);
  ParseColumn(Part(text, "[COLUMN1]", "[COLUMN2]"), true, t.columns[0]);
  // Column 2 runs to the end of the text.
  ParseColumn(Part(text, "[COLUMN2]", nullptr), false, t.columns[1]);
  out = std::move(t);
  return true;
}

std::string FormatLabelTemplate(const LabelTemplate& t) {
  // Key order and names mirror ParseLabelTemplate. Doubles are written with three decimals, so a
  // width of 4 becomes "4.000".
  std::string text = "[LABEL_TEMPLATE]\r\n";
  text += FormatText("  TYPE           =  %d\r\n", t.type);
  text += FormatText("  ORIENTATION    =  %d\r\n", t.orientation);
  text += FormatText("  WIDTH          =  %.3f\r\n", t.width);
  text += FormatText("  HEIGHT         =  %.3f\r\n", t.height);
  text += FormatText("  TOP            =  %.3f\r\n", t.top);
  text += FormatText("  BOTTOM         =  %.3f\r\n", t.bottom);
  text += FormatText("  LEFT           =  %.3f\r\n", t.left);
  text += FormatText("  RIGHT          =  %.3f\r\n", t.right);
  text += FormatText("  SCALE          =  %.3f\r\n", t.scale);
  text += FormatText("  FONT           =  %d\r\n", t.font);
  text += FormatText("  VLINES         =  %d\r\n", t.vlines);
  // The spaces around the section names are harmless, because Part finds them as substrings.
  text += "\r\n [COLUMN1] \r\n";
  FormatColumn(t.columns[0], true, text);
  text += "\r\n [COLUMN2] \r\n";
  FormatColumn(t.columns[1], false, text);
  return text;
}

bool LoadLabelTemplate(const std::string& name, LabelTemplate& out) {
  std::string text;
  if (!ReadNamedTemplate(name, TemplateKind::kLabel, "LABEL", text)) return false;
  LabelTemplate t;
  if (!ParseLabelTemplate(text, t)) return false;
  // The name is the one asked for, not anything from the file.
  t.name = name;
  WriteLogF(0, "orientation = %d\n", t.orientation);
  out = std::move(t);
  return true;
}

bool SaveLabelTemplate(const std::string& name, const LabelTemplate& t) {
  return SaveTemplateText(name, TemplateKind::kLabel, FormatLabelTemplate(t));
}

// Left-justifies the text in 200 columns, then appends " || style". For example, "ABC" with style
// 16 gives "ABC", 197 spaces and " || 16". Longer text is not cut.
std::string LabelRowText(const LabelRow& row) { return FormatText("%-200s || %d", row.text.c_str(), row.style); }

LabelRow ParseLabelRowText(const std::string& text) {
  LabelRow row;
  // The last "||" is taken, so "A||B   || 4" gives text "A||B" and style 4. Without bars the whole
  // text is kept and style stays 0.
  size_t bars = text.rfind("||");
  row.text = TrimBlanks(text.substr(0, bars));
  if (bars != std::string::npos) row.style = ParseInt(text.substr(bars + 2));
  row.text = KeepWidth(row.text, kLabelRowSize + 1);
  return row;
}

bool ParseQrTemplate(const std::string& text, QrTemplate& out) {
  const std::string section = "[QRCODE_TEMPLATE]";
  // Only the section header's presence is required. The keys are then read from that section.
  if (text.find(section) == std::string::npos) return false;
  QrTemplate t;
  GetIniValue(text, section, "TYPE", t.type);
  GetIniValue(text, section, "FORMAT", t.format);
  int count = 0;
  GetIniValue(text, section, "ELEMENTS", count);
  // Clamped to 0..64, so an oversized ELEMENTS reads at most 64 entries.
  count = std::clamp(count, 0, kMaxQrTemplateElements);
  for (int i = 0; i < count; ++i) {
    std::string element;
    GetIniValue(text, section, Key("ELEMENT%d", i), element, kQrElementSize);
    t.elements.push_back(std::move(element));
  }
  out = std::move(t);
  return true;
}

std::string FormatQrTemplate(const QrTemplate& t) {
  // Caps the written count at the same 64 that parsing accepts.
  const int count = std::min(static_cast<int>(t.elements.size()), kMaxQrTemplateElements);
  std::string text = "[QRCODE_TEMPLATE]\r\n";
  text += FormatText("  TYPE           = %d\r\n", t.type);
  text += FormatText("  FORMAT         = %d\r\n", t.format);
  text += FormatText("   ELEMENTS      = %d\r\n", count);
  for (int i = 0; i < count; ++i) {
    std::string element = IniSafeString(KeepWidth(t.elements[i], kQrElementSize + 1));
    text += FormatText("   ELEMENT%d      = \"%s\"\r\n", i, element.c_str());
  }
  return text;
}

bool LoadQRTemplate(const std::string& name, QrTemplate& out) {
  std::string text;
  if (!ReadNamedTemplate(name, TemplateKind::kQr, "QR", text)) return false;
  QrTemplate t;
  if (!ParseQrTemplate(text, t)) return false;
  t.name = name;
  out = std::move(t);
  return true;
}

bool SaveQRTemplate(const std::string& name, const QrTemplate& t) {
  return SaveTemplateText(name, TemplateKind::kQr, FormatQrTemplate(t));
}
