/*
 * Runs the monitor's periodic pass on a worker thread. Each pass creates or deletes two marker
 * files in the configured override folder, matching whether the monitor and the list view are
 * open, and then recomputes the monitor's slots while the monitor is open.
 */
#include "monitor/marker_thread.h"

#include <cstdio>
#include <string>

#include "monitor/monitor.h"
#include "monitor/view_presence.h"
#include "netboot/wait.h"
#include "platform/fs.h"
#include "platform/state.h"

namespace {

constexpr int kMarkerPeriodMs = 1500;

// When `open` is true an existing marker is left as it is, so its text is written only once; when
// false the file is removed.
void ShowMarker(const std::string& folder, const char* name, const char* text, bool open) {
  const std::string path = fs::Resolve(folder + "\\" + name);
  if (!open) {
    std::remove(path.c_str());
  } else if (!fs::Exists(path)) {
    fs::SaveText(path, text);
  }
}

}  // namespace

void MonitorMarkerPass() {
  const bool monitor_open = MonitorPresence().Open();
  const std::string& folder = State().override_folder;
  // With no override folder no markers are written, but the slots are still recomputed.
  if (!folder.empty()) {
    ShowMarker(folder, "__PANOREL__", "Panorel ON!\n", monitor_open);
    ShowMarker(folder, "__LISTVIEW__", "ListView ON!\n", ListViewPresence().Open());
  }
  if (monitor_open) GetMonitor().RecomputeAll();
}

Service& MonitorMarkerThread() {
  static WorkerThread thread([](const std::atomic<bool>& stop) {
    // A do-while, so the first pass runs at once and later ones follow each wait until NetbootWait
    // returns false.
    do {
      MonitorMarkerPass();
    } while (NetbootWait(kMarkerPeriodMs, stop));
  });
  return thread;
}
