// The report field vocabulary (device, system and system-test fields with their captions
// and preview samples), the header placeholders, and the real value of each for a record.
#pragma once

#include <string>
#include <vector>

#include "reports/report_records.h"

struct ReportField {
  const char* name;     // "<HDD_SN>"
  const char* caption;  // "SERIALNUM " (blank-padded, as reports head their columns)
  const char* sample;   // the preview's value
};

enum class FieldGroup { kDevice, kSystem, kSystemTest };
const std::vector<ReportField>& ReportFields(FieldGroup group);
// The field of that name in any group (SMART fields "<HDD_SMART_RAW__X>" etc. match with
// their number); nullptr when none.
const ReportField* FindReportField(const std::string& name);

// The header placeholders user-defined rows may hold, in the editor's order.
const std::vector<std::string>& HeaderPlaceholders();
// The preview's sample of a header placeholder (its text itself when it is not one).
std::string PlaceholderSample(const std::string& placeholder);

// Render styles of filled values (as the export styles number them).
constexpr int kStyleHtml = 0;
constexpr int kStyleXml = 2;
constexpr int kStyleText = 4;
constexpr int kStyleCsv = 5;

// What a report is being made with: its date and time texts and the operator.
struct ReportMoment {
  std::string date, time, operator_name;
};

// The device's user field named by a text starting "<USER_FIELD" and its number ("<USER_FIELD3>"
// is field 3); empty without a number or beyond the device's own fields (at most 12).
std::string DeviceUserFieldValue(const report_device_struct* dev, const std::string& name);

// Fills one header placeholder for `dev` (may be null). Returns whether the result is
// non-empty. A text naming a ".txt" file in the override folder gives its first 255 bytes.
bool FillHeaderPlaceholder(const std::string& placeholder, std::string& out, const report_device_struct* dev,
                           const ReportMoment& moment, int style, int repeat);

// The value a report prints for a field row: device fields from `dev`, system and test
// fields from `sys` (either may be null: empty value).
std::string ReportFieldValue(const std::string& field, const report_device_struct* dev,
                             const report_system_struct* sys);
