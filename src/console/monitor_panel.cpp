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

void RegisterMonitorMenu() {
  Shell& shell = GetShell();
  shell.Register(4014, [] { RunFromMenu("redraw", {}); });
  // Show Layout Control (10416) is the page's own: it opens the editor beside the canvas.
  for (int id : {10420, 10421, 10422, 10685, 10610, 10423, 10424, 10425, 10426, 10427, 10684, 10609}) {
    shell.Register(id, [id] { RunFromMenu("line", {{"id", std::to_string(id)}}); });
  }
  for (int id = 10500; id <= 10505; ++id) {
    shell.Register(id, [id] { RunFromMenu("width", {{"id", std::to_string(id)}}); });
  }
  shell.Register(4015, [] { RunFromMenu("summary", {}); });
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
