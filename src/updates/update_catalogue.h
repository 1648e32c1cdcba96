// What the updates window lists: the fixed downloads, the client builds when the override
// folder exists, then the rows of "config\Updates.ini", each compared with its web copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "updates/download_update.h"

struct DownloadItem {
  std::string address;  // full address ("http://" + DOWNLOAD_SERVER + path for fixed rows)
  std::string folder;   // local folder, a path text ("TFTP\x64\sources"), backslashes allowed
  std::string file;     // local file name
  std::string display;  // display name
  std::string web_text;
  int64_t web_size = 0;
  std::string local_text;
  int state = 0;  // 0 up to date, 1 newer on the web, 2 newer but ignored
};

// The rows in the window's order, not yet compared.
std::vector<DownloadItem> BuildUpdateCatalogue();

// The checked catalogue as the window shows it.
struct UpdatesList {
  std::vector<DownloadItem> rows;
  std::vector<std::string> lines;      // "*  %-28s %-12s -> %s" / "   %-28s %-12s"
  std::vector<size_t> line_rows;       // the row of each line
  std::vector<bool> preselected;       // per line: rows in state 1
  int recommended = 0;
  size_t ignored = 0;                  // entries of the ignore list
  std::string status;                  // "%d updates recommended" / "All files are up-to-date"
                                       // and "  / %d ignored" when the list has entries
};

// Logs "Checking available downloads...\n", builds the catalogue, compares every row
// (network: run it on a worker), applies the ignore list, and logs the status line.
UpdatesList CheckForUpdates();

struct UpdatesOutcome {
  int chosen = 0;           // rows asked for
  int in_place = 0;         // rows downloaded and in place
  bool run_installer = false;  // a ".upd" package was chosen (downloaded by the installer)
  bool stopped = false;        // the server began to end before every row was done
};

// Downloads the rows `rows` (indices into list.rows) in order, each into its local folder;
// `progress` gets "Downloading %s" with the display name before each, and `download` the
// share of the row's transfer reached (without one it shows on the status line). A ".upd"
// row is not downloaded but asks for the installer (and counts as in place). Once the server
// begins to end, no further row is started (`stopped`).
UpdatesOutcome ApplyUpdates(const UpdatesList& list, const std::vector<size_t>& rows,
                            const std::function<void(const std::string&)>& progress,
                            const DownloadProgress& download = {});
