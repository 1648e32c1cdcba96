// The list view's texts: table rows padded to their column widths, disk rows, the status
// line and the audit report of the four groups.
#pragma once

#include <string>
#include <vector>

#include "monitor/listview_types.h"

// The text of one column of a system (progress as "%d%%", "" without disks).
std::string ListViewCell(const ExpectedSystem& system, int code);
// The row of system `index`, each column "%-*s " wide; "" (logged) for an index outside.
std::string CreateListEntry(const ListViewTable& table, const std::vector<ListViewColumn>& columns, int index);
// The captions padded the same way.
std::string ListViewHeaderLine(const std::vector<ListViewColumn>& columns);
// One row per disk, each disk text padded with "%-*s   " to the widest of its column.
std::vector<std::string> ListViewDiskRows(const ExpectedSystem& system);

// Systems that reported (status no longer "NOT CONNECTED").
int DiscoveredSystems(const ListViewTable& table);
// "Systems : %d/%d    Drives : %d/%d".
std::string ListViewStatusLine(const ListViewTable& table);
// The audit report's text (LF line ends).
std::string AuditReportText(const ListViewTable& table, const std::vector<ListViewColumn>& columns);
