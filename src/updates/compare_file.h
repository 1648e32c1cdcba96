// Whether a local file should be replaced by its copy on the download server.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

struct UpdateVersion;

struct WebComparison {
  std::string web_text;    // web date "%02d/%02d/%04d", or the web package's version for a ".upd"
  int64_t web_size = 0;    // Content-Length; 0 below 2,000 bytes or when none came
  std::string local_text;  // "N/A" without a local file, else its date or package version
  std::string web_version; // the web package's version ("" when none)
};

// Opens `address` (one retry), reads its Content-Length and Last-Modified and, for a ".upd",
// the version of both packages; fills `out`. Returns 1 when the web copy should replace the
// file at `local_path` (a path text, backslashes allowed), else 0. A failed open logs
// "\nCompareFileToWeb: Failed call to InternetOpenURL\n" and counts as not newer.
int CompareFileToWeb(const std::string& local_path, const std::string& address, WebComparison& out);

// What the decision rests on, both sides gathered.
struct ComparedFacts {
  bool local_exists = false;
  std::time_t local_time = 0;  // modification time
  int64_t local_size = 0;
  std::time_t web_time = 0;    // Last-Modified; 0 when none came
  int64_t web_size = 0;        // as WebComparison has it
  bool package = false;        // a ".upd"
  int local_version = 0;       // VersionNumber of each package; 0 when it has none
  int web_version = 0;
};

// 1 when the web copy should replace the local file: a missing local file when the web
// size is above 0; packages with versions on both sides by version alone; else a web copy
// that is later, unless the sizes agree and it is at most 19,999 seconds later.
int WebCopyIsNewer(const ComparedFacts& facts);

// major*10,000 + minor*100 + build, or 0 for a version whose major is not above 0.
int VersionNumber(const UpdateVersion& version);

// A Content-Length as the comparison counts it: below 2,000 bytes, or none (-1), is 0.
int64_t WebSizeForComparison(int64_t content_length);

// A Last-Modified text "weekday, day month year hours:minutes..." read as UTC; 0 when it
// does not read as one.
std::time_t ParseLastModified(const std::string& text);
