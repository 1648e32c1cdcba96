/*
 * Renders query result rows as CSV or XML text. Both use the column list as the shape: a row
 * shorter than it gets empty cells, and extra cells are dropped.
 */
#include "database/data_miner.h"
#include "foundation/log.h"
#include "reports/export_text.h"

namespace {

// XML text with the markup characters written as entities; what XML cannot hold at all
// (control characters, broken UTF-8) goes through the export filter.
std::string XmlEscaped(const std::string& value) {
  std::string out;
  size_t from = 0;
  // Text between markup characters goes through XmlTextValue, and the characters themselves become
  // entities. Example: "a<b" gives XmlTextValue("a") + "&lt;" + XmlTextValue("b").
  for (size_t at = value.find_first_of("&<>", from); at != std::string::npos; at = value.find_first_of("&<>", from)) {
    out += XmlTextValue(value.substr(from, at - from));
    out += value[at] == '&' ? "&amp;" : value[at] == '<' ? "&lt;" : "&gt;";
    from = at + 1;
  }
  return out + XmlTextValue(value.substr(from));
}

const std::string& Cell(const std::vector<std::string>& row, size_t i) {
  // Static, so the returned reference stays valid after the call.
  static const std::string kEmpty;
  return i < row.size() ? row[i] : kEmpty;
}

}  // namespace

std::string QueryReportCsv(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i) text += (i == 0 ? "" : ",") + CsvField(Cell(cells, i));
    return text + "\r\n";
  };
  // The column names form the first line, and each line ends with CRLF.
  std::string text = line(columns);
  for (const std::vector<std::string>& row : rows) text += line(row);
  return text;
}

std::string QueryReportXml(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    // Each row becomes an element numbered from 1, with one child per column named by XmlTagName.
    text += FormatText("<QueryResult_%d>\n", static_cast<int>(r + 1));
    for (size_t i = 0; i < columns.size(); ++i) {
      std::string name = XmlTagName(columns[i]);
      text += "  <" + name + ">" + XmlEscaped(Cell(rows[r], i)) + "</" + name + ">\n";
    }
    text += FormatText("</QueryResult_%d>\n", static_cast<int>(r + 1));
  }
  return text;
}
