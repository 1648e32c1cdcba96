/*
 * Builds the list view's texts from a ListViewTable. A system row is its column cells, each padded
 * with spaces to the column width and followed by one space; the header line pads the captions the
 * same way. Disk rows size each of their ten columns to the longest text among that system's
 * disks. AuditReportText walks the rows once per status group and ends with totals from the
 * table's counters and DiscoveredSystems.
 */
#include "monitor/listview_rows.h"

#include <algorithm>

#include "foundation/log.h"

namespace {

// Pads but never cuts, so a 20-character serial in a 16-wide column pushes later columns right.
// "ab" at width 4 with gap " " gives "ab" and three spaces.
std::string Padded(const std::string& text, int width, const char* gap) {
  std::string out = text;
  if (static_cast<int>(out.size()) < width) out.append(static_cast<size_t>(width) - out.size(), ' ');
  return out + gap;
}

// The order matches the ten widths of ListViewDiskRows; the pointers refer into `d`.
std::vector<const std::string*> DiskTexts(const ListViewDisk& d) {
  return {&d.manufacturer, &d.model, &d.serial, &d.capacity, &d.type,
          &d.method,       &d.status, &d.speed, &d.elapsed,  &d.remaining};
}

// The systems of one status, each row on a line, the header line before the first.
std::string Group(const ListViewTable& table, const std::vector<ListViewColumn>& columns, const char* status,
                  int& count) {
  std::string out;
  // count restarts for each group, so AuditReportText can reuse one variable. Status must match
  // exactly, and an empty group gets no header line.
  count = 0;
  for (size_t i = 0; i < table.systems.size(); ++i) {
    if (table.systems[i].status != status) continue;
    if (count++ == 0) out += ListViewHeaderLine(columns) + "\n";
    out += CreateListEntry(table, columns, static_cast<int>(i)) + "\n";
  }
  return out;
}

}  // namespace

std::string ListViewCell(const ExpectedSystem& s, int code) {
  switch (code) {
    case kColumnMac: return s.mac;
    case kColumnSerial: return s.serial;
    case kColumnManufacturer: return s.manufacturer;
    case kColumnModel: return s.model;
    case kColumnRackId: return s.rack_id;
    case kColumnRackAsset: return s.rack_asset;
    case kColumnExpectedDisks: return std::to_string(s.expected_disks);
    case kColumnReportedDisks: return std::to_string(s.reported_disks);
    case kColumnStatus: return s.status;
    // 37 gives "37%"; a system without disks keeps kListViewNoDisk and shows nothing.
    case kColumnProgress: return s.lowest_progress >= kListViewNoDisk ? "" : FormatText("%d%%", s.lowest_progress);
    // An unknown code gives an empty cell, not an error.
    default: return "";
  }
}

std::string CreateListEntry(const ListViewTable& table, const std::vector<ListViewColumn>& columns, int index) {
  if (index < 0 || index >= static_cast<int>(table.systems.size())) {
    WriteLogF(0, "CreateListEntry passed system %d out of %d.  Aborting\n", index,
              static_cast<int>(table.systems.size()));
    return "";
  }
  std::string row;
  for (const ListViewColumn& c : columns) {
    row += Padded(ListViewCell(table.systems[static_cast<size_t>(index)], c.code), c.width, " ");
  }
  return row;
}

std::string ListViewHeaderLine(const std::vector<ListViewColumn>& columns) {
  std::string line;
  for (const ListViewColumn& c : columns) line += Padded(c.caption, c.width, " ");
  return line;
}

std::vector<std::string> ListViewDiskRows(const ExpectedSystem& system) {
  // Two passes: the first finds the widest text of each of the ten columns across all disks, the
  // second pads with a three-space gap. A system without disks gives no rows.
  std::vector<int> widths(10, 0);
  for (const ListViewDisk& d : system.disks) {
    std::vector<const std::string*> texts = DiskTexts(d);
    for (size_t i = 0; i < texts.size(); ++i) widths[i] = std::max(widths[i], static_cast<int>(texts[i]->size()));
  }
  std::vector<std::string> rows;
  for (const ListViewDisk& d : system.disks) {
    std::vector<const std::string*> texts = DiskTexts(d);
    std::string row;
    for (size_t i = 0; i < texts.size(); ++i) row += Padded(*texts[i], widths[i], "   ");
    rows.push_back(row);
  }
  return rows;
}

int DiscoveredSystems(const ListViewTable& table) {
  // Every row not at kStatusNotConnected counts, unexpected ones included, so the result can
  // exceed expected_systems, such as 5 of 4.
  return static_cast<int>(std::count_if(table.systems.begin(), table.systems.end(), [](const ExpectedSystem& s) {
    return s.status != kStatusNotConnected;
  }));
}

std::string ListViewStatusLine(const ListViewTable& table) {
  return FormatText("Systems : %d/%d    Drives : %d/%d", DiscoveredSystems(table), table.expected_systems,
                    table.discovered_drives, table.expected_drives);
}

std::string AuditReportText(const ListViewTable& table, const std::vector<ListViewColumn>& columns) {
  int count = 0;
  std::string out = "[DISK MISMATCH]\n" + Group(table, columns, kStatusIncorrectDisks, count);
  out += FormatText("\nTotal Systems with Disk Mismatches : %d\n", count);
  out += "\n\n[UNEXPECTED SYSTEMS]\n" + Group(table, columns, kStatusUnexpected, count);
  out += FormatText("\nTotal Unexpected Systems : %d\n", count);
  // The undiscovered group prints no total line; its count is replaced by the correct group that
  // follows.
  out += "\n\n[UNDISCOVERED SYSTEMS]\n" + Group(table, columns, kStatusNotConnected, count);
  out += "\n\n[CORRECT SYSTEMS]\n" + Group(table, columns, kStatusCorrect, count);
  out += FormatText("\nTotal Correct Systems : %d\n", count);
  out += "\n\n[SUMMARY]\n";
  // The summary comes from the table's counters: expected drives summed from the CSV, discovered
  // drives counted in ListViewAddDrive.
  out += FormatText("Total Expected Systems             : %d\n", table.expected_systems);
  out += FormatText("Total Systems Discovered           : %d\n", DiscoveredSystems(table));
  out += FormatText("Total Expected Drives              : %d\n", table.expected_drives);
  out += FormatText("Total Drives Discovered            : %d\n", table.discovered_drives);
  return out;
}
