/*
 * Reads and writes the list view's INI settings and parses the column list typed in the
 * configuration window. ParseListViewSettings takes the PXE profile, the last CSV name and up to
 * kListViewMaxColumns columns from [HEADER], falling back to DefaultListViewColumns when none is
 * read; ListViewSettingsText writes the same keys. ParseColumnList checks every row before it
 * replaces the columns. Both parsers derive a column's code from its caption through
 * ColumnCodeForCaption when the stored code gives none.
 */
#include "monitor/listview_settings.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/ini.h"
#include "foundation/log.h"
#include "foundation/text_helpers.h"

namespace {

// Widths above this are cut when read from the INI and refused by ParseColumnList.
constexpr int kMaxColumnWidth = 200;

// The caption that selects each code, in code order; progress is any caption with "ercent".
const char* const kCaptions[] = {"MAC",        "SerialNumber", "Mfg",        "Model",         "Rack ID",
                                 "Rack AssetTag", "Disks(exp)", "Disks(act)", "System Status"};

// Accepts only 1 to 4 plain digits after trimming: " 12 " gives 12, while "+5", "-1" and "12345"
// fail. value is written even when the range test then fails.
bool ParseNumber(const std::string& text, int low, int high, int& value) {
  std::string t = TrimWhiteSpace(text);
  if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::atoi(t.c_str());
  return value >= low && value <= high;
}

}  // namespace

// One column for each of the ten codes that ListViewCell knows.
std::vector<ListViewColumn> DefaultListViewColumns() {
  return {{"MAC", 17, kColumnMac},
          {"SerialNumber", 16, kColumnSerial},
          {"Mfg", 12, kColumnManufacturer},
          {"Model", 20, kColumnModel},
          {"Rack ID", 8, kColumnRackId},
          {"Rack AssetTag", 13, kColumnRackAsset},
          {"Disks(exp)", 10, kColumnExpectedDisks},
          {"Disks(act)", 10, kColumnReportedDisks},
          {"System Status", 16, kColumnStatus},
          {"Percent", 10, kColumnProgress}};
}

int ColumnCodeForCaption(const std::string& caption) {
  // Only codes below kColumnProgress are tried, each against its kCaptions entry, exactly and
  // case-sensitively; any caption holding "ercent" then gives progress, so "Percent" and "percent"
  // both do, and anything else gives kColumnMac.
  for (int code = 0; code < kColumnProgress; ++code) {
    if (caption == kCaptions[code]) return code;
  }
  return caption.find("ercent") != std::string::npos ? kColumnProgress : kColumnMac;
}

ListViewSettings ParseListViewSettings(const std::string& text) {
  ListViewSettings s;
  GetIniValue(text, "[GENERAL]", "PXE_PROFILE", s.pxe_profile, kPxeProfileCapacity);
  GetIniValue(text, "[GENERAL]", "LAST_CSV", s.last_csv, kCsvNameCapacity);
  int32_t count = 0;
  GetIniValue(text, "[HEADER]", "HEADER_COUNT", count);
  // HEADER_COUNT is capped at kListViewMaxColumns, and a count of 0 or less reads no column.
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(kListViewMaxColumns); ++i) {
    ListViewColumn c;
    std::string key = FormatText("HEADER%d", i);
    GetIniValue(text, "[HEADER]", key, c.caption, kListViewShortText);
    int32_t width = 0, code = 0;
    GetIniValue(text, "[HEADER]", key + "_SIZE", width);
    GetIniValue(text, "[HEADER]", key + "_MAP", code);
    // Negative widths become 0 and wide ones 200. A code outside 1 to kColumnCodes-1, 0 included,
    // is derived from the caption: a stored code of 0 with caption "Model" gives the model code.
    c.width = width < 0 ? 0 : std::min(width, kMaxColumnWidth);
    c.code = code > 0 && code < kColumnCodes ? code : ColumnCodeForCaption(c.caption);
    s.columns.push_back(c);
  }
  // Also covers a HEADER_COUNT that is present but zero.
  if (s.columns.empty()) s.columns = DefaultListViewColumns();
  return s;
}

std::string ListViewSettingsText(const ListViewSettings& s) {
  std::string text = "[GENERAL]\n";
  // Texts pass through IniSafeString and are quoted; key names are padded to 15 characters so the
  // "=" signs line up.
  text += FormatText(" %-15s = \"%s\"\n", "PXE_PROFILE", IniSafeString(s.pxe_profile).c_str());
  text += FormatText(" %-15s = \"%s\"\n\n", "LAST_CSV", IniSafeString(s.last_csv).c_str());
  text += "[HEADER]\n";
  text += FormatText(" %-15s = %d\n", "HEADER_COUNT", static_cast<int>(s.columns.size()));
  for (size_t i = 0; i < s.columns.size(); ++i) {
    const ListViewColumn& c = s.columns[i];
    // Columns are numbered from 0 in order, the same HEADER%d keys that ParseListViewSettings
    // reads back up to HEADER_COUNT.
    std::string key = FormatText("HEADER%zu", i);
    text += FormatText(" %-15s = \"%s\"\n", key.c_str(), IniSafeString(c.caption).c_str());
    text += FormatText(" %-15s = %d\n", (key + "_SIZE").c_str(), c.width);
    text += FormatText(" %-15s = %d\n", (key + "_MAP").c_str(), c.code);
  }
  return text;
}

// Rows are separated by ";", each "caption,code,width". Any bad row refuses the whole list and
// leaves `columns` as it was. " Disk , 5 , 10 ;;" gives one column captioned "Disk" with width 10.
std::string ParseColumnList(const std::string& list, std::vector<ListViewColumn>& columns) {
  std::vector<ListViewColumn> parsed;
  size_t start = 0;
  // The "<=" lets an empty list pass once, so it reaches the empty-list error; a trailing ";"
  // leaves an empty row that is skipped.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string row = list.substr(start, end - start);
    start = end + 1;
    if (TrimWhiteSpace(row).empty()) continue;
    size_t first = row.find(',');
    size_t second = first == std::string::npos ? std::string::npos : row.find(',', first + 1);
    // A third comma stays in the width text, which then fails ParseNumber: "a,1,2,3" is refused.
    if (second == std::string::npos) return "A column needs a caption, a content code and a width: " + row;
    ListViewColumn c;
    c.caption = TrimWhiteSpace(row.substr(0, first));
    // The length is checked after trimming, against kListViewShortText.
    if (c.caption.empty() || c.caption.size() > kListViewShortText) {
      return "A column caption must have 1 to 31 characters: " + row;
    }
    if (!ParseNumber(row.substr(first + 1, second - first - 1), 0, kColumnCodes - 1, c.code)) {
      return "A column's content code must be 0 to 9: " + row;
    }
    if (!ParseNumber(row.substr(second + 1), 1, kMaxColumnWidth, c.width)) {
      return "A column's width must be 1 to 200 characters: " + row;
    }
    // A caption such as "Percent" given the MAC code still shows progress, because that code is
    // derived again from the caption.
    if (c.code == kColumnMac) c.code = ColumnCodeForCaption(c.caption);
    parsed.push_back(c);
  }
  if (parsed.empty()) return "The list view needs at least one column.";
  // The column cap is checked once the whole list has parsed, so an over-long list is refused as a
  // whole.
  if (parsed.size() > kListViewMaxColumns) return "The list view has at most 10 columns.";
  columns = std::move(parsed);
  return "";
}
