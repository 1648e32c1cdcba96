/*
 * Converts report templates between their [REPORT_TEMPLATE] settings text and ReportTemplate
 * values, and finds, loads and saves their files. ParseReportTemplate reads the keys through
 * GetIniValue and normalizes the type, page size and row count. FormatReportTemplate writes the
 * same keys back with CR LF line ends. LoadReportTemplate chooses between a path and a lookup by
 * name, then parses. SaveReportTemplate formats the template and hands the text to
 * SaveTemplateText, and EditTemplateRow applies the editor's defaults to a typed row before it is
 * stored.
 */
#include "reports/report_template.h"

#include <algorithm>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "reports/log_scan.h"
#include "reports/template_files.h"

namespace {

constexpr const char* kSection = "[REPORT_TEMPLATE]";

// Square pages count as portrait: 8.5 x 11 and 11 x 11 are portrait, while 11 x 8.5 is landscape.
bool IsPortrait(const ReportTemplate& t) { return t.page_width <= t.page_height; }

std::string Key(const char* format, int index) { return FormatText(format, index); }

}  // namespace

const char* ReportTypeName(int type) {
  static const char* const kNames[] = {"Device Table", "Device List",    "System Table",
                                       "System List",  "Device ONEPAGE", "User Defined"};
  // Indexes kNames by the enum value. Anything outside 0..kReportUserDefined, such as -1 or 6,
  // gives an empty name rather than a table entry.
  return type >= 0 && type <= kReportUserDefined ? kNames[type] : "";
}

PageMargins TemplateMargins(const ReportTemplate& t) {
  // Portrait gets 0.25 left and right and 0.5 top and bottom. Landscape swaps them, so the 0.5
  // margins always sit on the page's short edges.
  if (IsPortrait(t)) return {0.25, 0.25, 0.5, 0.5};
  return {0.5, 0.5, 0.25, 0.25};
}

bool ParseReportTemplate(const std::string& text, const std::string& file_name, ReportTemplate& out) {
  // The template is built in a local and assigned to out only at the end, so a rejected text
  // leaves the caller's template as it was.
  if (text.empty() || text.find(kSection) == std::string::npos) return false;
  ReportTemplate t;
  t.name = TemplateBaseName(file_name);

  // Keys match as substrings: "TYPE" is looked for before the rows, whose
  // "USER_FIELD_VALUE_TYPE_%02d" keys would otherwise answer for a missing TYPE line.
  int type = 0;
  GetIniValue(text.substr(0, text.find("USER_FIELD_NAME_")), kSection, "TYPE", type);
  // A user-defined template lays itself out; a type this editor does not know is a table.
  t.type = type > kReportUserDefined || type < 0 ? kReportDeviceTable : type;
  // The file name outranks the TYPE key: "Cert_OnePage.tpl" loads as kReportDeviceOnePage whatever
  // TYPE says. The match is case-sensitive.
  if (t.name.find("OnePage") != std::string::npos) t.type = kReportDeviceOnePage;

  double width = 0, height = 0;
  GetIniValue(text, kSection, "PAGE_WIDTH", width);
  GetIniValue(text, kSection, "PAGE_HEIGHT", height);
  // A missing or non-positive size falls back to US Letter, 8.5 x 11 inches.
  t.page_width = width > 0 ? width : 8.5;
  t.page_height = height > 0 ? height : 11;

  int count = 0;
  GetIniValue(text, kSection, "USER_FIELDS", count);
  // A negative or oversized USER_FIELDS is clamped, so 55 reads rows 00..39 and -3 reads none.
  count = std::clamp(count, 0, kMaxTemplateRows);
  for (int i = 0; i < count; ++i) {
    TemplateRow row;
    // Row keys carry a two-digit index starting at 00, which is the numbering FormatReportTemplate
    // writes.
    GetIniValue(text, kSection, Key("USER_FIELD_NAME_%02d", i), row.name, kTemplateRowNameSize);
    GetIniValue(text, kSection, Key("USER_FIELD_VALUE_TYPE_%02d", i), row.value_type);
    GetIniValue(text, kSection, Key("USER_FIELD_VALUE_%02d", i), row.value, kTemplateRowValueSize);
    t.rows.push_back(std::move(row));
  }
  out = std::move(t);
  return true;
}

std::string FormatReportTemplate(const ReportTemplate& t) {
  // Rows past kMaxTemplateRows are dropped, and USER_FIELDS states the count actually written, so
  // a reader's clamp never has to cut.
  const int count = std::min(static_cast<int>(t.rows.size()), kMaxTemplateRows);
  std::string text = "[REPORT_TEMPLATE]\r\n";
  text += FormatText("   TYPE                       =  %d\r\n", t.type);
  text += FormatText("   USER_FIELDS                =  %d\r\n", count);
  text += FormatText("   PAGE_WIDTH                 =  %.1lf\r\n", t.page_width);
  text += FormatText("   PAGE_HEIGHT                =  %.1lf\r\n", t.page_height);
  for (int i = 0; i < count; ++i) {
    const TemplateRow& row = t.rows[i];
    // The dialect has no escape for a double quote: the value must read back as written.
    std::string name = IniSafeString(KeepWidth(row.name, kTemplateRowNameSize + 1));
    std::string value = IniSafeString(KeepWidth(row.value, kTemplateRowValueSize + 1));
    text += FormatText("   USER_FIELD_NAME_%02d         = \"%s\"\r\n", i, name.c_str());
    // VALUE_TYPE is recomputed from the value rather than copied from row.value_type: only a value
    // of exactly "<PROMPT>" writes 1.
    text += FormatText("   USER_FIELD_VALUE_TYPE_%02d   = %d\r\n", i, value == "<PROMPT>" ? 1 : 0);
    text += FormatText("   USER_FIELD_VALUE_%02d        = \"%s\"\r\n", i, value.c_str());
  }
  return text;
}

bool LoadReportTemplate(const std::string& name, ReportTemplate& out) {
  if (name.empty()) {
    WriteLog("\n------\no filename passed to LoadReportTemplate for TYPE_REPORT_LAYOUT\n------\n", 0);
    return false;
  }
  std::string path, text;
  bool found = false;
  // A slash or backslash anywhere marks the name as a path. A bare name is looked up in the
  // template folders through ReadTemplateText.
  if (name.find_first_of("\\/") != std::string::npos) {
    // A path given by the operator or on the generator's command line is taken as it is,
    // or with the template extension when its file name has none.
    for (const std::string& candidate : {name, name + ".tpl"}) {
      std::optional<std::string> loaded = LoadSettingsText(candidate);
      if (loaded) {
        text = std::move(*loaded), path = candidate, found = true;
        break;
      }
      // The ".tpl" attempt happens only when the base name has no dot. "dir/cert" tries "dir/cert"
      // and then "dir/cert.tpl", while "dir/cert.v2" tries only itself.
      if (TemplateBaseName(name).find('.') != std::string::npos) break;
    }
  } else {
    found = ReadTemplateText(name, TemplateKind::kReport, path, text);
  }
  if (!found) {
    WriteLogF(0, "\nCould not find template '%s' of type %d\n\n", name.c_str(),
              static_cast<int>(TemplateKind::kReport));
    return false;
  }
  // out.name is the base name of the file actually read, so it includes a ".tpl" that was added
  // above.
  return ParseReportTemplate(text, TemplateBaseName(path), out);
}

bool SaveReportTemplate(const std::string& name, const ReportTemplate& t) {
  return SaveTemplateText(name, TemplateKind::kReport, FormatReportTemplate(t));
}

TemplateRow EditTemplateRow(const std::string& name, const std::string& value) {
  TemplateRow row;
  // The empty value is replaced before the name is chosen, so a row with an empty name and an
  // empty value becomes "<BLANK>" with "<UNDERLINE>".
  row.value = value.empty() ? "<UNDERLINE>" : value;
  if (!name.empty()) row.name = name;
  else if (row.value == "<DATE>") row.name = "Report Date";
  else if (row.value == "<TIME>") row.name = "Report Time";
  else if (row.value == "<OPERATOR>") row.name = "Operator";
  else row.name = "<BLANK>";
  row.name = KeepWidth(row.name, kTemplateRowNameSize + 1);
  row.value = KeepWidth(row.value, kTemplateRowValueSize + 1);
  // The quote swap replaces one character with one, so the widths cut just above still hold
  // afterwards.
  std::replace(row.name.begin(), row.name.end(), '"', '\'');
  std::replace(row.value.begin(), row.value.end(), '"', '\'');
  // value_type is taken from the final value, which matches what FormatReportTemplate will write
  // for this row.
  row.value_type = row.value == "<PROMPT>" ? 1 : 0;
  return row;
}
