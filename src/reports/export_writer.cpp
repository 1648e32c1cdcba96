/*
 * Builds the whole export in one text buffer. The buffer is filled in document order through calls
 * of DocumentStart, SectionStart, GroupStart, Field and the Entry* calls, each followed by its
 * matching end call. Every element kind branches on the style code: HTML, XML, components, text or
 * CSV. Fields are delegated to Format_BIOS_Data, so they look the same as fields formatted
 * elsewhere. Entry lines always take the XML or components form, and in CSV each such line is
 * quoted as one field.
 */
#include "reports/export_writer.h"

#include "foundation/log.h"
#include "reports/export_text.h"
#include "reports/system_export.h"

namespace {

// This is the width of the dashed rules in text style.
constexpr size_t kTextRule = 92;

std::string HtmlGroupTitle(const std::string& name, const std::string& note) {
  // The condition and picture groups get a smaller title font, and only the "Devices" title is
  // left without an underline.
  bool condensed = name == "System Condition" || name == "Pictures";
  bool underlined = name != "Devices";
  std::string title = condensed ? "<font size=\"-2\">" : "<font size=\"4\">";
  title += "<b>";
  if (underlined) title += "<u>";
  title += HtmlText(name);
  if (underlined) title += "</u>";
  title += "</b>";
  if (!note.empty()) title += "&nbsp;&nbsp;<sup>" + HtmlText(note) + "</sup>";
  return title + "</font>";
}

}  // namespace

void ExportWriter::DocumentStart() {
  // Styles not handled here add nothing to the document's start.
  if (html()) {
    text_ += "<html>\n<body>\n";
  } else if (xml()) {
    text_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  } else if (components()) {
    text_ += "\n\n<root>\n\n\n<audit>\n";
  } else if (style_ == kExportText || style_ == kExportCsv) {
    text_ += "\n";
  }
}

void ExportWriter::DocumentEnd() {
  if (html()) {
    text_ += "\n\n</body>\n</html>\n";
  } else if (components()) {
    text_ += "</audit>\n</root>\n";
  } else if (xml() || style_ == kExportText || style_ == kExportCsv) {
    text_ += "\n";
  }
}

void ExportWriter::SectionStart(const std::string& name) {
  if (html()) {
    text_ += "\n  <br><center><h2>" + HtmlText(name) + "</h2></center>\n\n";
  } else if (xml() || components()) {
    text_ += "\n\n<" + XmlTagName(name) + ">\n";
  } else if (style_ == kExportText) {
    std::string rule(kTextRule, '-');
    // The title is centred under the rule: a 20-character name gets (92 - 20) / 2 = 36 leading
    // spaces. Names of 92 characters or more get none.
    std::string lead(name.size() < kTextRule ? (kTextRule - name.size()) / 2 : 0, ' ');
    text_ += "\n" + rule + "\n" + lead + name + "\n" + rule + "\n";
  } else if (style_ == kExportCsv) {
    text_ += "\n" + CsvField(name) + "\n";
  }
}

void ExportWriter::SectionEnd(const std::string& name) {
  if (html() || style_ == kExportCsv) {
    text_ += "\n";
  } else if (xml() || components()) {
    text_ += "</" + XmlTagName(name) + ">\n";
  } else if (style_ == kExportText) {
    text_ += "\n\n\n" + std::string(kTextRule, '-') + "\n\n";
  }
}

void ExportWriter::GroupStart(const std::string& name, const std::string& note) {
  // The underline is as long as the name. Only the text and CSV styles use it.
  std::string rule(name.size(), '-');
  if (html()) {
    text_ += "\n\n  <font size=\"3\"><table cellspacing=\"1\"><th align=\"left\">" + HtmlGroupTitle(name, note) +
             "</th>\n";
  } else if (xml()) {
    text_ += "    <" + XmlTagName(name) + ">";
    if (!note.empty()) text_ += "<note>" + XmlTextValue(note) + "</note>";
    text_ += "\n";
  } else if (components()) {
    text_ += "    <components name=\"" + XmlAttributeValue(name) + "\">";
    if (!note.empty()) text_ += "<note>" + XmlTextValue(note) + "</note>";
    text_ += "\n";
  } else if (style_ == kExportText) {
    text_ += note.empty() ? "\n" + name + "\n" + rule + "\n" : "\n" + name + "  " + note + "\n" + rule + "\n";
  } else if (style_ == kExportCsv) {
    text_ += "\n" + CsvField(name) + "\n";
    // CSV puts the note after a comma on the underline row, as a second field.
    text_ += note.empty() ? rule + "\n" : rule + "," + CsvField(note) + "\n";
  }
}

void ExportWriter::GroupEnd(const std::string& name) {
  if (html()) {
    text_ += "  </font></table>\n  <br>\n";
  } else if (xml()) {
    text_ += "    </" + XmlTagName(name) + ">\n";
  } else if (components()) {
    text_ += "    </components>\n";
  } else if (style_ == kExportText || style_ == kExportCsv) {
    text_ += "\n";
  }
}

void ExportWriter::Field(const std::string& name, const std::string& value, int width) {
  // The width only matters to text style, where it pads or cuts the name.
  Format_BIOS_Data(text_, {name}, {value}, {width}, style_);
}

void ExportWriter::EntryLine(const std::string& line) {
  if (style_ != kExportCsv) {
    text_ += line;
    return;
  }
  // The line's last character is dropped before quoting. Every caller here ends its lines with
  // "\n", so that newline is removed and the rest becomes a single CSV field.
  text_ += CsvField(line.substr(0, line.size() - 1)) + "\n";
}

void ExportWriter::EntryStart(const std::string& tag) { EntryLine("        <" + XmlTagName(tag) + ">\n"); }

void ExportWriter::EntryEnd(const std::string& tag) { EntryLine("        </" + XmlTagName(tag) + ">\n"); }

void ExportWriter::EntryField(const std::string& name, const std::string& value) {
  std::string line;
  // The line is rendered in XML or components form whatever this writer's style is. It is then
  // indented by another 8 spaces.
  Format_BIOS_Data(line, {name}, {value}, {32}, components() ? kExportComponents : kExportXml);
  EntryLine("        " + line);
}

void ExportWriter::EntryGroupStart(const std::string& name) {
  if (components()) {
    text_ += "    <components name=\"" + XmlAttributeValue(name) + "\">\n";
  } else {
    // In every style except components, an entry group is a plain XML element line.
    EntryLine("    <" + XmlTagName(name) + ">\n");
  }
}

void ExportWriter::EntryGroupEnd(const std::string& name) {
  EntryLine(components() ? std::string("    </components>\n") : "    </" + XmlTagName(name) + ">\n");
}
