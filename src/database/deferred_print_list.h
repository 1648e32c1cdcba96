// The report files of a print list ("[PRINT_REPORTS]", "Count", "Report_00"...) that a
// client sends with HB_PRINT_REPORT: only files inside the server folder are printed.
#pragma once

#include <string>
#include <vector>

constexpr int kMaxPrintListReports = 100;

// The list's paths resolved inside the server folder; empty and refused ones are left out
// (refusals logged).
std::vector<std::string> PrintListPaths(const std::string& list);
