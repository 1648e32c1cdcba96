#include "console/updates_window_panel.h"

#include "console/panel_json.h"
#include "console/panels.h"
#include "console/shell.h"
#include "updates/updates_window.h"

namespace {

std::string ModelJson() {
  const std::vector<PanelField> fields = UpdatesWindowFields();
  return WindowModelJson(kUpdatesWindowName, !UpdatesWindowOpen(), fields);
}

}  // namespace

void RegisterUpdatesWindowPanel() {
  PanelModel model;
  model.json = ModelJson;
  model.command = RunUpdatesWindowCommand;
  RegisterPanel(kUpdatesWindowName, std::move(model));
  // The check runs on a worker of the window's own: the menu only starts it.
  GetShell().Register(kMenuCheckForUpdates, [] { CheckForUpdatesCommand(); });
}
