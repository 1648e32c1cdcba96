#include "console/monitor_panel.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/live_stream.h"
#include "console/monitor_json.h"
#include "console/panels.h"
#include "console/shell.h"
#include "monitor/monitor_view.h"
#include "monitor/view_presence.h"
#include "platform/console.h"

namespace {

constexpr const char* kMonitorPanelName = "monitor";
constexpr const char* kMonitorTitle = "ZPX System Monitor";
constexpr int kShowLayoutControl = 10416;

// The benchmark's comparison: every change sends the whole model, as the console's own
// stream does.
bool WholeModelOnEveryChange() {
  const char* whole = std::getenv("HB_MONITOR_WHOLE");
  return whole != nullptr && std::strcmp(whole, "1") == 0;
}

void RunFromMenu(const std::string& command, const PanelArgs& args) {
  std::string error = RunMonitorCommand(command, args);
  if (!error.empty()) GetConsole().Notify(kMonitorTitle, error);
}

// The monitor carries out its menu's commands; Show Layout Control (10416) is the page's own,
// which opens the editor beside the canvas.
void RegisterMonitorMenu() {
  for (const MenuItem& item : MonitorMenu()) {
    if (item.id == kShowLayoutControl) continue;
    GetShell().Register(item.id, [id = item.id] { RunFromMenu("menu", {{"id", std::to_string(id)}}); });
  }
}

}  // namespace

void RegisterMonitorPanel() {
  PanelModel model;
  model.json = [] { return MonitorModelJson(CurrentMonitorView()); };
  model.command = [](const std::string& command, const PanelArgs& args) { return RunMonitorCommand(command, args); };
  RegisterPanel(kMonitorPanelName, std::move(model));

  LiveSource source;
  source.wait = [](uint64_t seen, int timeout_ms) { return WaitForMonitorChange(seen, timeout_ms); };
  // Each stream works on its own copy of the source, so each page has its own record of
  // what it was sent.
  source.event = [diff = MonitorStreamDiff(WholeModelOnEveryChange())](uint64_t& seen) mutable {
    return diff.Event(CurrentMonitorView(), seen);
  };
  source.opened = [] { MonitorPresence().Enter(); };
  source.closed = [] { MonitorPresence().Leave(); };
  RegisterLiveSource(kMonitorPanelName, std::move(source));

  RegisterMonitorMenu();
}
