// The expected-systems CSV: a line of column names, then one system per line. Only files of
// the server's config folder are read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "monitor/listview_types.h"

constexpr size_t kMaxCsvBytes = 4 * 1024 * 1024;

// The file "config\<name>" (".csv" added when missing) below the server folder `base`;
// nothing when the name is empty or leaves the config folder.
std::optional<std::string> ExpectedCsvPath(const std::string& base, const std::string& name);

// Fills `table` with the CSV's systems, each "NOT CONNECTED". "" on success, else why the
// bytes were refused (too large, NUL bytes, no known column); `table` is then untouched.
std::string ParseExpectedCsv(const std::string& bytes, ListViewTable& table);

// Reads and parses the CSV `name` of the server folder `base`; "" or the error.
std::string LoadExpectedCsv(const std::string& base, const std::string& name, ListViewTable& table);
