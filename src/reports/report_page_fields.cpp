// The field rows of a report: captions as table headings or list captions, and the value
// of each field for a device and its system.
#include <algorithm>

#include "foundation/text_helpers.h"
#include "reports/report_page_build.h"

namespace {

// One column, or one list line, per field row, in template order.
struct FieldColumn {
  std::string field;
  std::string heading;
  bool barcode = false;
  bool device = false;  // a device field (else a system or system-test field)
};

// Parses the digits after the prefix; `min` guards text shorter than the prefix, and non-digits
// give 0. For example, "<USER_FIELD3>" gives 3, since atoi stops at '>'.
int NumberAfter(const std::string& text, const std::string& prefix) {
  return std::atoi(text.c_str() + std::min(text.size(), prefix.size()));
}

std::string Heading(const std::string& field, const report_device_struct* first) {
  const std::string user = "<USER_FIELD";
  // User fields take their name from the first device when the index is in range and the name is
  // set; otherwise the heading is "UserField_n".
  if (field.rfind(user, 0) == 0) {
    int n = NumberAfter(field, user);
    if (first != nullptr && n >= 0 && n < static_cast<int>(first->user_fields.size()) &&
        !first->user_fields[n].name.empty()) {
      return first->user_fields[n].name;
    }
    return "UserField_" + std::to_string(n);
  }
  size_t smart = field.find("_SMART_");
  if (smart != std::string::npos) {
    // SMART headings use the number after "__", or 0 when there is none.
    size_t number = field.find("__");
    return "SMART " + std::to_string(number == std::string::npos ? 0 : std::atoi(field.c_str() + number + 2));
  }
  const ReportField* f = FindReportField(field);
  // Known fields show their trimmed caption; unknown fields show the raw field text.
  return f != nullptr ? TrimWhiteSpace(f->caption) : field;
}

std::vector<FieldColumn> Columns(const ReportTemplate& t, const report_device_struct* first) {
  std::vector<FieldColumn> columns;
  for (const TemplateRow& row : t.rows) {
    bool device = row.name == "<DEVICE_FIELD>";
    // Only device, system and system-test rows become columns; every other row is skipped here.
    if (!device && row.name != "<SYSTEM_FIELD>" && row.name != "<SYSTEST_FIELD>") continue;
    FieldColumn c;
    c.field = row.value;
    c.heading = Heading(row.value, first);
    c.barcode = row.value.find("_BARCODE") != std::string::npos;
    c.device = device;
    columns.push_back(c);
  }
  return columns;
}

const report_device_struct* FirstDevice(const report_system_struct* sys) {
  // Null when there is no system or it has no devices, so system fields are then read without a
  // device.
  return sys == nullptr || sys->devices.empty() ? nullptr : sys->devices[0];
}

std::vector<std::string> RowOf(const std::vector<FieldColumn>& columns, const report_device_struct* dev,
                               const report_system_struct* sys, const PageContext& ctx) {
  std::vector<std::string> row;
  for (const FieldColumn& c : columns) row.push_back(FieldRowValue(c.field, dev, sys, ctx));
  return row;
}

void AddLine(PageEntry& e, const FieldColumn& c, const std::string& value) {
  char caption[64];
  // Left-aligns the heading in 20 characters; the 64-byte buffer cuts anything longer than 63.
  std::snprintf(caption, sizeof caption, "%-20s", c.heading.c_str());
  e.lines.emplace_back(caption, value);
  e.barcode.push_back(c.barcode);
}

}  // namespace

std::string FieldRowValue(const std::string& field, const report_device_struct* dev,
                          const report_system_struct* sys, const PageContext& ctx) {
  std::string value;
  // The preview shows the field's sample, or "Sample" for fields not in the field table.
  if (ctx.preview) {
    const ReportField* f = FindReportField(field);
    value = f != nullptr ? f->sample : std::string("Sample");
  } else {
    value = ReportFieldValue(field, dev, sys);
  }
  if (field.find("_BARCODE") != std::string::npos) {
    // Asterisks are stripped from barcode values, so "*SN1*" becomes "SN1".
    value.erase(std::remove(value.begin(), value.end(), '*'), value.end());
  }
  return value;
}

void AddFieldRows(const ReportTemplate& t, const PageSubject& s, const PageContext& ctx, std::vector<PageItem>& out) {
  std::vector<FieldColumn> columns = Columns(t, s.devices.empty() ? nullptr : s.devices[0]);
  if (columns.empty()) return;
  bool systems = t.type == kReportSystemTable || t.type == kReportSystemList;
  // Tables get one row per system for system types, using that system's first device, or one row
  // per device with its own system.
  if (t.type == kReportDeviceTable || t.type == kReportSystemTable) {
    PageItem item;
    item.kind = PageItem::kTable;
    for (const FieldColumn& c : columns) {
      item.table.headings.push_back(c.heading);
      item.table.barcode.push_back(c.barcode);
    }
    if (systems) {
      for (const report_system_struct* sys : s.systems) item.table.rows.push_back(RowOf(columns, FirstDevice(sys), sys, ctx));
    } else {
      for (const report_device_struct* d : s.devices) item.table.rows.push_back(RowOf(columns, d, d->system, ctx));
    }
    out.push_back(std::move(item));
    return;
  }
  int number = 0;
  if (systems) {
    for (const report_system_struct* sys : s.systems) {
      PageItem item;
      item.kind = PageItem::kEntry;
      // Entries are numbered from 1 and titled with the system serial. System-level lines come
      // first, then each device's device lines in the system's own device order.
      item.entry.title = std::to_string(++number) + ")  " + FieldRowValue("<SYSTEM_SN>", FirstDevice(sys), sys, ctx);
      for (const FieldColumn& c : columns) {
        if (!c.device) AddLine(item.entry, c, FieldRowValue(c.field, FirstDevice(sys), sys, ctx));
      }
      for (const report_device_struct* d : sys->devices) {
        for (const FieldColumn& c : columns) {
          if (c.device) AddLine(item.entry, c, FieldRowValue(c.field, d, sys, ctx));
        }
      }
      out.push_back(std::move(item));
    }
    return;
  }
  // Device lists make one entry per device, titled with its drive serial. Each entry has every
  // column, with system fields read from that device's system.
  for (const report_device_struct* d : s.devices) {
    PageItem item;
    item.kind = PageItem::kEntry;
    item.entry.title = std::to_string(++number) + ")  " + FieldRowValue("<HDD_SN>", d, d->system, ctx);
    for (const FieldColumn& c : columns) AddLine(item.entry, c, FieldRowValue(c.field, d, d->system, ctx));
    out.push_back(std::move(item));
  }
}
