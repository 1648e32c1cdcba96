// Whether a local file should be replaced by its copy on the download server.
#pragma once

#include <cstdint>
#include <string>

struct WebComparison {
  std::string web_text;    // web date "%02d/%02d/%04d", or the web package's version for a ".upd"
  int64_t web_size = 0;    // Content-Length; 0 below 2,000 bytes or when none came
  std::string local_text;  // "N/A" without a local file, else its date or package version
  std::string web_version; // the web package's version ("" when none)
};

// Opens `address` (one retry), reads its Content-Length and Last-Modified and, for a ".upd",
// the version of both packages; fills `out`. Returns 1 when the web copy should replace the
// file at `local_path` (a path text as the spec writes it), else 0. A failed open logs
// "\nCompareFileToWeb: Failed call to InternetOpenURL\n" and counts as not newer.
int CompareFileToWeb(const std::string& local_path, const std::string& address, WebComparison& out);
