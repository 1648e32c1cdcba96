// The driver panel's search, and the Update Catalog searches.
#pragma once

#include <string>
#include <vector>

#include "imaging/driver_record.h"

// The panel's choices, in order; their first entries are the presets.
const std::vector<std::string>& ArchitectureChoices();  // "Any CPU", "x86 (32 bit)", ...
const std::vector<std::string>& OsChoices();            // "Any OS", "Vista", ...

struct DriverSearchOutcome {
  std::string error_title;  // a box instead of a result ("" when none)
  std::string error_text;
  std::vector<size_t> records;     // index order
  std::vector<std::string> lines;  // "%-13s %s": local date of the package time, INF path
  std::string status;              // "%d drivers match search parameters"
};

// Searches by INF name (text holding ".INF") or hardware ID. An empty choice gives nothing.
DriverSearchOutcome SearchDrivers(const DriverIndex& index, const std::string& text,
                                  const std::string& architecture_choice, const std::string& os_choice);

// The Update Catalog address for a device-list line (double-click), and for the search
// text (SEARCH_WEB; `with_subsys` false drops the SUBSYS part). "" when no catalogue host
// is set ([HOSTS] UPDATE_CATALOG).
std::string CatalogAddressForLine(const std::string& line);
std::string CatalogAddressForSearch(const std::string& text, bool with_subsys);
