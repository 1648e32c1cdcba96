// The process-wide values of start-up, read everywhere. Texts are written during start-up
// before the threads that read them exist; everything that changes later is atomic.
#pragma once

#include <atomic>
#include <string>

struct ProcessState {
  std::string server_folder;    // working directory at start, never changed
  std::string override_folder;  // "...\MERVO_override\" or empty when absent
  std::string version_text;     // first 63 bytes of "config\Version.txt"
  bool minimal_title = false;   // "-minimaltitle"
  bool headless = false;        // --headless: no console pages
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};  // start-up has logged "## done initialization"
  std::atomic<int> log_level{1};
};

ProcessState& State();
