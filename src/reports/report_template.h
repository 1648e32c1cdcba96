// Report templates (".tpl"): the rows of a certificate or report, its type and page size,
// read and written in the settings dialect the editor and the report generator share.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxTemplateRows = 40;
constexpr size_t kTemplateRowNameSize = 32;    // characters kept of a row name
constexpr size_t kTemplateRowValueSize = 260;  // characters kept of a row value

enum ReportType {
  kReportDeviceTable = 0,
  kReportDeviceList = 1,
  kReportSystemTable = 2,
  kReportSystemList = 3,
  kReportDeviceOnePage = 4,
  kReportUserDefined = 5,
};

// The editor's name of a type ("Device Table" ... "User Defined").
const char* ReportTypeName(int type);

struct TemplateRow {
  std::string name;
  std::string value;
  int value_type = 0;  // 1 when the value is "<PROMPT>"
};

struct ReportTemplate {
  std::string name;  // the file name the template was loaded from (no folder)
  int type = kReportDeviceTable;
  double page_width = 8.5;   // inches
  double page_height = 11;   // inches
  std::vector<TemplateRow> rows;  // at most 40
};

// Page margins in inches: 0.5 on one pair of opposite sides, 0.25 on the other, swapping
// between portrait (width at most height) and landscape.
struct PageMargins {
  double left, right, top, bottom;
};
PageMargins TemplateMargins(const ReportTemplate& t);

// Parses a template file's text; `file_name` decides the "OnePage" rule. An empty text
// loads nothing (false).
bool ParseReportTemplate(const std::string& text, const std::string& file_name, ReportTemplate& out);
// The file's exact text (CR LF line ends).
std::string FormatReportTemplate(const ReportTemplate& t);

// Finds `name` (a name or a path) among the report templates and loads it; false (logged)
// when it is not found or empty.
bool LoadReportTemplate(const std::string& name, ReportTemplate& out);
// Writes the template into the report-template folder as "<name>.tpl" (another extension is
// replaced), atomically. False when it cannot be written.
bool SaveReportTemplate(const std::string& name, const ReportTemplate& t);

// The editor's completion of a row typed by the operator: empty value "<UNDERLINE>", empty
// name from the value ("Report Date", "Report Time", "Operator", else "<BLANK>"); a double
// quote (which the file cannot hold) becomes a single quote.
TemplateRow EditTemplateRow(const std::string& name, const std::string& value);
