// Format_BIOS_Data: one field, or one multi-value field, in a render style.
#include <algorithm>

#include "foundation/log.h"
#include "reports/export_text.h"
#include "reports/system_export.h"

namespace {

// A field without a width of its own gets 32.
int WidthAt(const std::vector<int>& widths, size_t i) { return i < widths.size() ? widths[i] : 32; }

// In text style the name is cut or padded to exactly `width` characters. "Cosmetic Grade" at width
// 25 gets 11 trailing spaces, and a width of 0 or less leaves the name as it is.
std::string TextName(const std::string& name, int width) {
  if (width <= 0) return name;
  std::string out = name.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

// Comma style writes only the value, with CR and LF removed and a comma appended. "a\r\nb" becomes
// "ab,".
std::string CommaValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out + ",";
}

void OneField(std::string& out, const std::string& name, const std::string& value, int width, int style) {
  switch (style) {
    case kExportHtml:
    case kExportHtml + 1:
      out += "    <tr>\n";
      out += "      <td width=\"190\">" + HtmlText(name) + "</td>";
      out += "<td>" + HtmlText(value) + "</td>\n";
      out += "    </tr>\n";
      return;
    case kExportXml:
    case kExportXmlErp:
      // An empty name cannot form an element, so a marker line is written in its place.
      if (name.empty()) {
        out += "<Format_BIOS_Data: Bad type - catagory>\n";
        return;
      }
      out += "        <" + XmlTagName(name) + ">" + XmlTextValue(value) + "</" + XmlTagName(name) + ">\n";
      return;
    case kExportText:
      out += "    " + TextName(name, width) + " : " + value + "\n";
      return;
    case kExportCsv:
      out += CsvField(name);
      out += "," + CsvField(value) + "\n";
      return;
    case kExportComma:
      out += CommaValue(value);
      return;
    case kExportComponents:
      out += "        <component name =\"" + XmlAttributeValue(name) + "\" type=\"string\">" + XmlTextValue(value) +
             "</component>\n";
      return;
    default:
      out += FormatText("Format_BIOS_Data: Bad type %d\n", style);
  }
}

}  // namespace

void Format_BIOS_Data(std::string& out, const std::vector<std::string>& names, const std::vector<std::string>& values,
                      const std::vector<int>& widths, int style) {
  // Only as many fields as the shorter of the two lists are written. A single field takes the
  // OneField path whatever the style.
  size_t count = std::min(names.size(), values.size());
  if (count == 1) {
    OneField(out, names[0], values[0], WidthAt(widths, 0), style);
    return;
  }
  if (style == kExportHtml || style == kExportHtml + 1) {
    out += "    <tr>\n";
    for (size_t i = 0; i < count; ++i) {
      // A multi-field HTML row shows only the values. Each cell is 8 pixels per width unit plus 30
      // wide, so width 32 gives 286.
      out += FormatText("      <td width=\"%d\">", 8 * WidthAt(widths, i) + 30) + HtmlText(values[i]) + "</td>\n";
    }
    out += "    </tr>\n";
    return;
  }
  // In the XML styles the fields are wrapped in one ITEM element. With a count of 0, that wrapper
  // is written empty.
  bool xml = style == kExportXml || style == kExportXmlErp;
  if (xml) out += "        <ITEM>\n";
  for (size_t i = 0; i < count; ++i) OneField(out, names[i], values[i], WidthAt(widths, i), style);
  if (xml) out += "        </ITEM>\n";
}
