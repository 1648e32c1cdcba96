// "Erasure Results Summary": devices counted by capacity and result, with the grade and
// third-party columns the statistics variant asks for, and a totals row.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "reports/report_page_build.h"

namespace {

// Orders capacity texts by size ("500 GB" before "1 TB"); unreadable texts last, by name.
double CapacityBytes(const std::string& text) {
  // The number is read with strtod. Text with no leading number sorts last as 1e30, and ties keep
  // the map's name order through stable_sort. For example, "500 GB" gives 5e11 and "1 TB" gives
  // 1e12.
  char* end = nullptr;
  double n = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return 1e30;
  std::string unit(end);
  // Spaces between the number and the unit are skipped.
  unit.erase(0, unit.find_first_not_of(' '));
  const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB"};
  for (int i = 0; i < 6; ++i) {
    // A unit matches only as a whole word, either the full text or followed by a space. So "Bytes"
    // matches no unit, and "GB" never matches "B".
    if (unit.rfind(kUnits[i], 0) == 0 && (unit.size() == std::string(kUnits[i]).size() || unit[strlen(kUnits[i])] == ' ')) {
      for (int k = 0; k < i; ++k) n *= 1000;
      return n;
    }
  }
  // An unknown unit leaves the bare number, so "512 XB" sorts as 512.
  return n;
}

struct Counts {
  int passed = 0, failed = 0, other = 0, third_party = 0;
  std::map<std::string, int> grades;
};

std::vector<std::string> CountRow(const std::string& label, const Counts& c, bool grades,
                                  const std::set<std::string>& grade_names, bool third) {
  // Total is the sum of passed, failed and other; third-party devices are counted apart, inside
  // those three.
  std::vector<std::string> row = {label, std::to_string(c.passed), std::to_string(c.failed), std::to_string(c.other),
                                  std::to_string(c.passed + c.failed + c.other)};
  // One count per grade in `grade_names` order, with 0 for grades this group lacks, so every row
  // lines up under the same headings.
  if (grades) {
    for (const std::string& g : grade_names) {
      auto it = c.grades.find(g);
      row.push_back(std::to_string(it == c.grades.end() ? 0 : it->second));
    }
  }
  if (third) row.push_back(std::to_string(c.third_party));
  return row;
}

void Count(Counts& c, const report_device_struct& d, bool grades) {
  // Only the exact texts "PASSED" and "FAILED" are matched; anything else, such as an inspection
  // result, counts as Other.
  if (d.result_text == "PASSED") {
    ++c.passed;
  } else if (d.result_text == "FAILED") {
    ++c.failed;
  } else {
    ++c.other;
  }
  // A device with any external status counts as third party, whatever its result.
  if (!d.external_status.empty()) ++c.third_party;
  if (grades && !d.grade.empty()) ++c.grades[d.grade];
}

}  // namespace

PageTable ErasureStatistics(const std::string& variant, const std::vector<const report_device_struct*>& devices) {
  // The variant turns columns off when it contains "NOGRADES" or "NO3RD".
  bool grades = variant.find("NOGRADES") == std::string::npos;
  bool third = variant.find("NO3RD") == std::string::npos;
  std::map<std::string, Counts> by_capacity;
  Counts totals;
  // The set keeps grades sorted, which gives the grade columns alphabetical order.
  std::set<std::string> grade_names;
  for (const report_device_struct* d : devices) {
    // Indexing the map creates the group on first use; an empty capacity forms its own group,
    // shown as "Unknown".
    Count(by_capacity[d->capacity], *d, grades);
    Count(totals, *d, grades);
    if (grades && !d->grade.empty()) grade_names.insert(d->grade);
  }
  std::vector<std::string> capacities;
  for (const auto& [capacity, counts] : by_capacity) capacities.push_back(capacity);
  std::stable_sort(capacities.begin(), capacities.end(), [](const std::string& a, const std::string& b) {
    return CapacityBytes(a) < CapacityBytes(b);
  });
  PageTable t;
  t.headings = {"Capacity", "Passed", "Failed", "Other", "Total"};
  if (grades) {
    for (const std::string& g : grade_names) t.headings.push_back("Grade " + g);
  }
  if (third) t.headings.push_back("3rd Party");
  for (const std::string& capacity : capacities) {
    t.rows.push_back(CountRow(capacity.empty() ? "Unknown" : capacity, by_capacity[capacity], grades, grade_names, third));
  }
  // The totals row is always last, even for no devices, where it is all zeros; `totals` tells the
  // drawer to rule it off.
  t.rows.push_back(CountRow("Totals", totals, grades, grade_names, third));
  t.totals = true;
  return t;
}
